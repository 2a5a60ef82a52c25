/*
 * Keeps a 64-bit millisecond count in a temporary file that is mapped shared, so another process
 * mapping the same file sees each store. The constructor creates, sizes and maps the file and
 * seeds the count from the steady clock; environment() passes its path on, and advance() moves the
 * count.
 */
#include "tests/e2e/TestClock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

TestClock::TestClock() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "liftmap-clock-XXXXXX").string();
    // mkstemp fills in the X's of pattern in place, so path_ is copied only afterwards.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) throw std::runtime_error("cannot create the test clock's file");
    path_ = pattern;
    void* mapped = MAP_FAILED;
    if (ftruncate(descriptor, sizeof(std::int64_t)) == 0) {
        mapped =
            mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    }
    close(descriptor);
    if (mapped == MAP_FAILED) {
        // A constructor that throws gets no destructor call, so the file is removed here.
        std::filesystem::remove(path_);
        throw std::runtime_error("cannot map the test clock's file " + path_);
    }
    shared_ = static_cast<std::int64_t*>(mapped);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    __atomic_store_n(shared_, static_cast<std::int64_t>(now.count()), __ATOMIC_RELEASE);
}

TestClock::~TestClock() {
    munmap(shared_, sizeof(std::int64_t));
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::vector<std::string> TestClock::environment(const std::string& preloadLibrary) const {
    return {"LD_PRELOAD=" + preloadLibrary, "LIFTMAP_TEST_CLOCK=" + path_};
}

std::int64_t TestClock::milliseconds() const { return __atomic_load_n(shared_, __ATOMIC_ACQUIRE); }

void TestClock::advance(int milliseconds) {
    __atomic_store_n(shared_, this->milliseconds() + milliseconds, __ATOMIC_RELEASE);
}
