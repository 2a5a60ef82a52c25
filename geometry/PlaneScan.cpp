#include "geometry/PlaneScan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIFTMAP_X86 1
#endif

namespace {

double heightAt(const PlaneColumns& planes, const double* p, std::size_t i) {
    return (p[0] - planes.cornerX[i]) * planes.normalX[i] +
           (p[1] - planes.cornerY[i]) * planes.normalY[i] +
           (p[2] - planes.cornerZ[i]) * planes.normalZ[i];
}

// The planes from `from` on, one at a time.
void scanOne(const PlaneColumns& planes, const double* p, std::size_t from,
             std::vector<PositiveHeight>& above) {
    for (std::size_t i = from; i < planes.count; ++i) {
        const double height = heightAt(planes, p, i);
        if (height > 0.0) above.push_back({i, height});
    }
}

#if defined(LIFTMAP_X86) && defined(__SSE2__)
// Two planes per register. Each lane does the subtractions, products and the two additions
// (x + y first, then z) of heightAt, so the heights have its bits; the comparison is ordered,
// so a NaN height is not above.
void scanTwo(const PlaneColumns& planes, const double* p, std::vector<PositiveHeight>& above) {
    const __m128d px = _mm_set1_pd(p[0]);
    const __m128d py = _mm_set1_pd(p[1]);
    const __m128d pz = _mm_set1_pd(p[2]);
    const __m128d zero = _mm_setzero_pd();
    const auto heights = [&](std::size_t i) {
        const __m128d x = _mm_mul_pd(_mm_sub_pd(px, _mm_loadu_pd(planes.cornerX + i)),
                                     _mm_loadu_pd(planes.normalX + i));
        const __m128d y = _mm_mul_pd(_mm_sub_pd(py, _mm_loadu_pd(planes.cornerY + i)),
                                     _mm_loadu_pd(planes.normalY + i));
        const __m128d z = _mm_mul_pd(_mm_sub_pd(pz, _mm_loadu_pd(planes.cornerZ + i)),
                                     _mm_loadu_pd(planes.normalZ + i));
        return _mm_add_pd(_mm_add_pd(x, y), z);
    };
    std::size_t i = 0;
    // Two registers a turn, so that the loop's own work is spread over four planes.
    for (; i + 4 <= planes.count; i += 4) {
        const __m128d low = heights(i);
        const __m128d high = heights(i + 2);
        const int positive = _mm_movemask_pd(_mm_cmpgt_pd(low, zero)) |
                             (_mm_movemask_pd(_mm_cmpgt_pd(high, zero)) << 2);
        if (positive == 0) continue;
        double lanes[4];
        _mm_storeu_pd(lanes, low);
        _mm_storeu_pd(lanes + 2, high);
        for (int lane = 0; lane < 4; ++lane) {
            if (positive & (1 << lane)) above.push_back({i + lane, lanes[lane]});
        }
    }
    scanOne(planes, p, i, above);
}
#endif

#if defined(LIFTMAP_X86) && defined(__GNUC__)
#define LIFTMAP_HAS_AVX_SCAN 1
// Four planes per register, compiled for AVX whatever the build's target; only called when
// the processor has it. The same operations in the same order as heightAt, with no fused
// multiply-add.
__attribute__((target("avx"))) void scanFour(const PlaneColumns& planes, const double* p,
                                             std::vector<PositiveHeight>& above) {
    const __m256d px = _mm256_set1_pd(p[0]);
    const __m256d py = _mm256_set1_pd(p[1]);
    const __m256d pz = _mm256_set1_pd(p[2]);
    const __m256d zero = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + 4 <= planes.count; i += 4) {
        const __m256d x = _mm256_mul_pd(_mm256_sub_pd(px, _mm256_loadu_pd(planes.cornerX + i)),
                                        _mm256_loadu_pd(planes.normalX + i));
        const __m256d y = _mm256_mul_pd(_mm256_sub_pd(py, _mm256_loadu_pd(planes.cornerY + i)),
                                        _mm256_loadu_pd(planes.normalY + i));
        const __m256d z = _mm256_mul_pd(_mm256_sub_pd(pz, _mm256_loadu_pd(planes.cornerZ + i)),
                                        _mm256_loadu_pd(planes.normalZ + i));
        const __m256d heights = _mm256_add_pd(_mm256_add_pd(x, y), z);
        // Ordered, quiet "greater than": a NaN height is not above.
        const int positive = _mm256_movemask_pd(_mm256_cmp_pd(heights, zero, _CMP_GT_OQ));
        if (positive == 0) continue;
        double lanes[4];
        _mm256_storeu_pd(lanes, heights);
        for (int lane = 0; lane < 4; ++lane) {
            if (positive & (1 << lane)) above.push_back({i + lane, lanes[lane]});
        }
    }
    scanOne(planes, p, i, above);
}
#endif

bool hasAvx() {
#if defined(LIFTMAP_HAS_AVX_SCAN)
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

bool hasSse2() {
#if defined(LIFTMAP_X86) && defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

}  // namespace

ScanWidth widestScan() {
    if (hasAvx()) return ScanWidth::four;
    if (hasSse2()) return ScanWidth::two;
    return ScanWidth::one;
}

void positiveHeights(const PlaneColumns& planes, const double* p,
                     std::vector<PositiveHeight>& above, ScanWidth width) {
    above.clear();
    if (width == ScanWidth::widest || (width == ScanWidth::four && !hasAvx()) ||
        (width == ScanWidth::two && !hasSse2())) {
        width = widestScan();
    }
    switch (width) {
#if defined(LIFTMAP_HAS_AVX_SCAN)
        case ScanWidth::four:
            scanFour(planes, p, above);
            return;
#endif
#if defined(LIFTMAP_X86) && defined(__SSE2__)
        case ScanWidth::two:
            scanTwo(planes, p, above);
            return;
#endif
        default:
            scanOne(planes, p, 0, above);
            return;
    }
}
