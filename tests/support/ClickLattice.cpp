/*
 * Converts between pixels and view units in both directions and keeps a caller-owned list of
 * points spaced apart; nothing is remembered between calls.
 */
#include "tests/support/ClickLattice.h"

#include <algorithm>
#include <cmath>

namespace ClickLattice {

namespace {
// The view spans two units; a jitter step is a third of a pixel.
constexpr double viewSpan = 2.0;
constexpr double pixelsPerJitterStep = 1.5;
}  // namespace

double jitterStep(double viewSize) { return 1.0 / (viewSize * pixelsPerJitterStep); }

double viewCoordinate(int pixel, int jitterSteps, double viewSize) {
    // At size 400, pixel 300 gives 2 * 300 / 400 - 1 = 0.5, and one jitter step adds 1 / 600.
    return viewSpan * std::trunc(pixel) / viewSize - 1.0 + jitterSteps * jitterStep(viewSize);
}

int nearestPixel(double coordinate, double viewSize) {
    return static_cast<int>(std::lround((coordinate + 1.0) * viewSize / viewSpan));
}

bool nearPlaced(const std::vector<std::pair<double, double>>& placed, double x, double y) {
    return std::any_of(placed.begin(), placed.end(), [x, y](const std::pair<double, double>& p) {
        return std::fabs(p.first - x) <= nearPointLimit &&
               std::fabs(p.second - y) <= nearPointLimit;
    });
}

// A refused point leaves placed untouched; an empty list refuses nothing.
bool addClick(std::vector<std::pair<double, double>>& placed, double x, double y) {
    if (nearPlaced(placed, x, y)) return false;
    placed.push_back({x, y});
    return true;
}

}  // namespace ClickLattice
