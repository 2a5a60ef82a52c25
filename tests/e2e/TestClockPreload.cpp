// Preloaded into liftmap by tests that hold its time in their hand (tests/e2e/TestClock.h): on
// the program's main thread, the monotonic clock and the wall clock read a count of
// milliseconds that the test writes into a small shared file, named by LIFTMAP_TEST_CLOCK.
//
// liftmap reads time in two places, both on its main thread: the tick counter (the standard
// library's steady clock, so clock_gettime with CLOCK_MONOTONIC) and freeglut's timers (its
// build reads gettimeofday). With both on the test's clock, a timer fires when, and only when,
// the test moves the clock past its time, and every reading of the tick counter between two
// moves gives the same count. Other threads (the software renderer's) keep the real clocks:
// they time their own waits by them. Without LIFTMAP_TEST_CLOCK every call goes to the C
// library as usual. The program itself knows nothing of this library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);
using Gettimeofday = int (*)(timeval*, void*);

// The shared count, mapped on the first call; null when no test clock is named.
const std::int64_t* sharedMilliseconds = nullptr;
bool looked = false;

const std::int64_t* testClock() {
    if (looked) return sharedMilliseconds;
    looked = true;
    const char* path = std::getenv("LIFTMAP_TEST_CLOCK");
    if (path == nullptr || *path == '\0') return nullptr;
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    void* mapped = descriptor < 0
                       ? MAP_FAILED
                       : mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, descriptor, 0);
    if (descriptor >= 0) close(descriptor);
    if (mapped == MAP_FAILED) {
        // A test that asked for its clock and did not get it would measure the real one.
        std::fprintf(stderr, "test clock: cannot map %s\n", path);
        std::abort();
    }
    sharedMilliseconds = static_cast<const std::int64_t*>(mapped);
    return sharedMilliseconds;
}

// The test's count when the caller is the main thread and a test clock is named.
bool testMilliseconds(std::int64_t* milliseconds) {
    if (gettid() != getpid()) return false;
    const std::int64_t* shared = testClock();
    if (shared == nullptr) return false;
    *milliseconds = __atomic_load_n(shared, __ATOMIC_ACQUIRE);
    return true;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The C library declares both with its no-throw marking, which the definitions repeat.
extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
    std::int64_t milliseconds = 0;
    if (clock == CLOCK_MONOTONIC && testMilliseconds(&milliseconds)) {
        time->tv_sec = static_cast<time_t>(milliseconds / 1000);
        time->tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
        return 0;
    }
    static const ClockGettime original = next<ClockGettime>("clock_gettime");
    return original(clock, time);
}

extern "C" int gettimeofday(timeval* time, void* zone) noexcept {
    std::int64_t milliseconds = 0;
    if (testMilliseconds(&milliseconds)) {
        time->tv_sec = static_cast<time_t>(milliseconds / 1000);
        time->tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
        return 0;
    }
    static const Gettimeofday original = next<Gettimeofday>("gettimeofday");
    return original(time, zone);
}
