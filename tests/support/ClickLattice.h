#pragma once

#include <utility>
#include <vector>

// The input window's click lattice, for tests that place points the way a click does without
// going through the window: pixel to view units, the jitter of a third of a pixel, and the
// near-point rule. The view square spans -1 to 1 over viewSize pixels.
namespace ClickLattice {

// The default window's size in pixels.
constexpr double defaultViewSize = 400.0;
// A click within this distance of a placed point in both coordinates, inclusive, is dropped.
constexpr double nearPointLimit = 0.05;

// One jitter step: a third of a pixel, in view units.
double jitterStep(double viewSize = defaultViewSize);

// The view coordinate of a pixel column or row, moved by jitterSteps (-1, 0 or +1) thirds of a
// pixel: the input window's conversion for a viewport that starts at pixel 0.
double viewCoordinate(int pixel, int jitterSteps, double viewSize = defaultViewSize);

// The pixel column or row whose view coordinate, before the jitter, lies nearest `coordinate`.
int nearestPixel(double coordinate, double viewSize = defaultViewSize);

// Within the near-point limit of a placed point in both coordinates.
bool nearPlaced(const std::vector<std::pair<double, double>>& placed, double x, double y);

// Appends (x, y) to placed unless the near-point rule drops it; true when kept.
bool addClick(std::vector<std::pair<double, double>>& placed, double x, double y);

}  // namespace ClickLattice
