// The web build's rand must give the desktop C library's numbers: compared here, natively,
// with glibc's own rand.
#include "web/libc/GlibcRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Long enough to run many times round the generator's 34-word ring and past the seeding's 310
// discarded words.
constexpr int drawCount = 100000;

TEST(GlibcRandom, UnseededSequenceIsGlibcsRandSequence) {
    // This test's process never seeds glibc's generator before this point, so rand() starts
    // from seed 1 like an unseeded program.
    GlibcRandom generator;
    for (int i = 0; i < drawCount; ++i) ASSERT_EQ(generator.next(), std::rand()) << "draw " << i;
}

TEST(GlibcRandom, SeededSequencesAreGlibcs) {
    // Seed 0 is taken as 1; the others, up to the largest, start sequences of their own.
    for (unsigned seed : {0u, 1u, 2u, 12345u, 2147483647u, 4294967295u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GlibcRandom generator(seed);
        std::srand(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator.next(), std::rand()) << "draw " << i;
        generator.reseed(seed);
        std::srand(seed);
        EXPECT_EQ(generator.next(), std::rand()) << "after reseeding";
    }
}

}  // namespace
