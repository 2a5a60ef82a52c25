#pragma once

#include "geometry/kernel/LiftSurface.h"

// The lifting surface z = slope * ((x - centerX)^2 + (y - centerY)^2) + offset.
// Invariant: offset keeps the lowest point of the surface over the square -1..1 x -1..1 at
// height 1 (the offset rule), whatever the slope and centre.
class Paraboloid {
  public:
    double slope = defaultSlope;
    double centerX = 0.0;
    double centerY = 0.0;
    double offset = defaultOffset;

    static constexpr double defaultSlope = 1.0;
    static constexpr double defaultOffset = 1.0;
    // A slope change that would go below this is refused: the surface must open upward.
    static constexpr double minimumSlope = 0.1;

    // slope*(y - centerY)^2 + slope*(x - centerX)^2 + offset, summed in that order.
    double heightAt(double x, double y) const;
    // The four numbers as the geometry's record of the lifting surface.
    LiftSurface surface() const { return {slope, centerX, centerY, offset}; }

    // Adds delta to the slope unless the result falls below minimumSlope; recomputes offset.
    void changeSlope(double delta);
    // Moves the apex by (dx, dy), unbounded; recomputes offset.
    void moveCenter(double dx, double dy);
    // Slope 1, centre (0, 0), offset 1, in place.
    void restoreDefaults();

    // The translucent surface mesh; defined with the drawing code.
    void draw() const;

  private:
    void applyOffsetRule();
};
