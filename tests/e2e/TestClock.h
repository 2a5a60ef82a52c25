#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A clock that a test moves by hand, for the real liftmap: started with environment(), the
// program's main thread reads this clock instead of the system's (the preloaded library of
// TestClockPreload.cpp), both through its tick counter and through freeglut's timers. The
// clock stands still until the test advances it; it starts at the system's monotonic time.
//
// The time lives in a small file of its own that the program maps; the destructor removes it.
class TestClock {
  public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // NAME=value entries for the program: the preload of `preloadLibrary` and the clock's file.
    std::vector<std::string> environment(const std::string& preloadLibrary) const;

    std::int64_t milliseconds() const;
    void advance(int milliseconds);

  private:
    std::string path_;
    std::int64_t* shared_ = nullptr;
};
