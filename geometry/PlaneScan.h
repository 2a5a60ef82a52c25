#pragma once

#include <cstddef>
#include <vector>

// The signed heights of one point above many planes, each plane given by a point on it and a
// normal, stored column by column. The height of p above plane i is
//     (p.x - cornerX[i]) * normalX[i] + (p.y - cornerY[i]) * normalY[i]
//         + (p.z - cornerZ[i]) * normalZ[i],
// evaluated in exactly that order, so every width below gives the same bits.
struct PlaneColumns {
    const double* cornerX;
    const double* cornerY;
    const double* cornerZ;
    const double* normalX;
    const double* normalY;
    const double* normalZ;
    std::size_t count;
};

struct PositiveHeight {
    std::size_t slot;  // index of the plane
    double height;     // > 0
};

// How many planes one step of the scan takes: one, two (SSE2) or four (AVX). `widest` is the
// widest this processor runs.
enum class ScanWidth { one, two, four, widest };

// The planes that p lies strictly above (height > 0; NaN is not above), in ascending slot,
// into `above`, which is emptied first. A width the processor lacks falls back to the widest
// it has.
void positiveHeights(const PlaneColumns& planes, const double* p,
                     std::vector<PositiveHeight>& above, ScanWidth width = ScanWidth::widest);

// The widest step this processor runs.
ScanWidth widestScan();
