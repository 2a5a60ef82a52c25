#include "scene/Paraboloid.h"

namespace {

// Half the side of the input square -1..1 x -1..1 over which the surface's lowest point sits
// at height 1.
constexpr double squareHalfSide = 1.0;
// The height of the surface at the point of the square nearest the apex.
constexpr double lowestHeightOverSquare = 1.0;

// Signed distance of a centre coordinate outside -1..1; 0 inside (and on the border).
double outsideDistance(double center) {
    if (center > squareHalfSide) return center - squareHalfSide;
    if (center < -squareHalfSide) return center + squareHalfSide;
    return 0.0;
}

}  // namespace

double Paraboloid::heightAt(double x, double y) const {
    // The y term first, then the x term, then the offset: every part of the system lifts with
    // this one expression, so equal inputs give equal bits.
    return slope * (y - centerY) * (y - centerY) + slope * (x - centerX) * (x - centerX) + offset;
}

void Paraboloid::changeSlope(double delta) {
    const double newSlope = slope + delta;
    if (newSlope < minimumSlope) return;  // refused: slope, centre and offset keep their values
    slope = newSlope;
    applyOffsetRule();
}

void Paraboloid::moveCenter(double dx, double dy) {
    centerX += dx;
    centerY += dy;
    applyOffsetRule();
}

void Paraboloid::restoreDefaults() {
    slope = defaultSlope;
    centerX = 0.0;
    centerY = 0.0;
    offset = defaultOffset;
}

void Paraboloid::applyOffsetRule() {
    // (centerX - dx, centerY - dy) is the point of the square nearest the apex; lifting it with
    // this offset gives exactly slope * (dx^2 + dy^2) + offset = 1, and the rest of the square
    // lies higher. With the apex over the square dx = dy = 0 and the offset is 1.
    const double dx = outsideDistance(centerX);
    const double dy = outsideDistance(centerY);
    offset = lowestHeightOverSquare - (slope * dy * dy + slope * dx * dx);
}
