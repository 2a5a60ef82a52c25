#pragma once

#include <cstdint>

// The sequence of the GNU C library's rand(): its default additive feedback generator
// ("TYPE_3", 31 words of state). With seed s:
//
//     r[0] = s
//     r[i] = 16807 r[i-1] mod (2^31 - 1)        for i = 1 .. 30 (made positive)
//     r[i] = r[i-31]                             for i = 31 .. 33
//     r[i] = r[i-31] + r[i-3] mod 2^32           for i >= 34
//
// and the k-th result (k from 0) is r[k + 344] >> 1: the first 310 words after the seeding are
// thrown away. A program that never calls srand gets seed 1, and srand(0) means seed 1 too.
class GlibcRandom {
  public:
    explicit GlibcRandom(std::uint32_t seed = 1) { seed_(seed); }

    void reseed(std::uint32_t seed) { seed_(seed); }

    // The next result, in 0 .. 2^31 - 1.
    std::int32_t next();

  private:
    static constexpr int words = 34;  // r[i-31] and r[i-3] need the last 34 words
    static constexpr int discarded = 310;

    void seed_(std::uint32_t seed);

    std::uint32_t r_[words];
    int position_ = 0;  // where r[i] goes: r[i - words] is overwritten
};
