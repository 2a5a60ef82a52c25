// A long run through the scene: 2,000 clicks, 500 relifts and 50 resets. The live heap after
// every reset returns to that of the freshly constructed scene, within a margin that a leak of
// one face per operation would exceed at the first reset.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>

#include "app/ClickPlacement.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/support/SceneChecks.h"

namespace {

constexpr int cycles = 50;           // each ends in a reset
constexpr int clicksPerCycle = 40;   // 2,000 in all
constexpr int reliftsPerCycle = 10;  // 500 in all
constexpr double viewSide = 400.0;   // the input window's first size
// A hull face with its corner and normal arrays takes well over 100 bytes of heap, so leaking
// one per operation leaves 50 operations times that, several kilobytes, after the first
// cycle. The margin absorbs the few hundred bytes by which the test's own records vary.
constexpr std::size_t heapMargin = 2048;
constexpr int warmUpCycles = 4;

// Bytes in use from glibc's allocator: small blocks in its arenas plus blocks mapped on their
// own. Under AddressSanitizer, whose allocator glibc does not see, this stays near 0 and says
// nothing; LeakSanitizer covers leaks there.
std::size_t liveHeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// glibc's per-thread cache holds up to seven freed blocks of each small size and counts them
// as in use, so how much it adds depends on the order of earlier allocations, not on what the
// scene holds. The test runs with the cache off (ctest sets the tunable).
bool threadCacheIsOff() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::strstr(tunables, "glibc.malloc.tcache_count=0");
}

bool heapIsMeasurable() {
    const std::size_t before = liveHeapBytes();
    constexpr std::size_t probeBytes = 1 << 16;
    char* volatile probe = new char[probeBytes];
    const bool seen = liveHeapBytes() >= before + probeBytes;
    delete[] probe;
    return seen;
}

// One relift after a random paraboloid change, as the output window's keys make them: slope
// steps of 0.1 either way (refused at the floor), centre moves of a quarter, or the defaults.
void randomRelift(Scene& scene, std::mt19937& random) {
    Paraboloid& surface = *scene.paraboloid;
    switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
            surface.changeSlope(0.1);
            break;
        case 1:
            surface.changeSlope(-0.1);
            break;
        case 2:
            surface.moveCenter(-0.25, 0.0);
            break;
        case 3:
            surface.moveCenter(0.25, 0.0);
            break;
        case 4:
            surface.moveCenter(0.0, -0.25);
            break;
        case 5:
            surface.moveCenter(0.0, 0.25);
            break;
        default:
            surface.restoreDefaults();
            break;
    }
    scene.relift();
}

TEST(LongRunMemory, EveryResetReturnsTheHeapToTheFreshScene) {
    const unsigned seed = 1729;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pixel(0, static_cast<int>(viewSide) - 1);
    const bool measurable = heapIsMeasurable();
    if (measurable) {
        ASSERT_TRUE(threadCacheIsOff())
            << "run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0 (ctest sets it): the "
               "allocator's thread cache would count freed blocks as live heap";
    }

    PointList points;
    Scene scene(points);
    // What the process keeps once for good (the first use of streams and locales by the
    // checkers, the test framework's records) settles in the first cycles; the fresh scene's
    // heap is measured after them, at a reset like every later one.
    std::size_t freshHeap = 0;

    int clicks = 0;
    int relifts = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(::testing::Message() << "cycle " << cycle);
        // Relifts spread among the clicks.
        for (int i = 0; i < clicksPerCycle; ++i) {
            placeClick(viewSide, 0.0, 0.0, pixel(random), pixel(random), points, scene);
            ++clicks;
            if (i % (clicksPerCycle / reliftsPerCycle) == 0) {
                randomRelift(scene, random);
                ++relifts;
            }
        }
        ASSERT_FALSE(points.empty());
        ASSERT_TRUE(checkScene(scene));
        scene.reset();
        ASSERT_TRUE(checkScene(scene));
        if (cycle + 1 == warmUpCycles) {
            freshHeap = liveHeapBytes();
        } else if (measurable && cycle >= warmUpCycles) {
            const std::size_t heap = liveHeapBytes();
            ASSERT_LE(heap, freshHeap + heapMargin)
                << heap - freshHeap << " bytes more than the fresh scene";
        }
    }
    EXPECT_EQ(clicks, cycles * clicksPerCycle);
    EXPECT_EQ(relifts, cycles * reliftsPerCycle);
    if (!measurable) {
        GTEST_SKIP() << "the heap is not glibc's here (AddressSanitizer); LeakSanitizer checks "
                        "for leaks at exit";
    }
}

}  // namespace
