#include "web/libc/GlibcRandom.h"

namespace {
constexpr std::int64_t lehmerMultiplier = 16807;
constexpr std::int64_t lehmerModulus = 2147483647;  // 2^31 - 1
}  // namespace

void GlibcRandom::seed_(std::uint32_t seed) {
    if (seed == 0) seed = 1;
    // The first 31 words: a Lehmer sequence on the seed, read as a signed word.
    std::int64_t word = static_cast<std::int32_t>(seed);
    r_[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < 31; ++i) {
        word = (lehmerMultiplier * word) % lehmerModulus;
        if (word < 0) word += lehmerModulus;
        r_[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = 31; i < words; ++i) r_[i] = r_[i - 31];
    position_ = 0;
    for (int i = 0; i < discarded; ++i) next();
}

std::int32_t GlibcRandom::next() {
    // In the ring of the last 34 words, r[i-31] sits 3 places after r[i-34], which is the
    // slot r[i] takes, and r[i-3] 31 places after it.
    const std::uint32_t value = r_[(position_ + 3) % words] + r_[(position_ + 31) % words];
    r_[position_] = value;
    position_ = (position_ + 1) % words;
    return static_cast<std::int32_t>(value >> 1);
}
