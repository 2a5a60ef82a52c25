// Preloaded into liftmap only for the sanitizer soak: a dlclose that keeps every module loaded.
//
// Mesa unloads its driver (swrast_dri.so) when the program's X connection closes at exit, before
// LeakSanitizer looks for leaks. The driver's own allocations then come from code that is no
// longer mapped, LeakSanitizer reports them from "<unknown module>", and a suppression that
// names the driver cannot match them. With the driver still mapped its allocations carry its
// name, and the suppressions file sorts them out as it does for every other system library.
// Nothing the program does depends on a module going away, so keeping all of them is harmless.

// Declared here rather than through <dlfcn.h>, whose declaration carries the C library's own
// throw() marking, which a definition would have to repeat.
extern "C" int dlclose(void* handle);

extern "C" int dlclose(void* /*handle*/) { return 0; }
