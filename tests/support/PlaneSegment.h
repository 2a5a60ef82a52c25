#pragma once

#include <algorithm>
#include <cmath>

// A segment of the plane from (ax, ay) to (bx, by), as the render tests read drawn lines back.
struct Segment {
    double ax, ay, bx, by;
};

// The distance from (x, y) to the nearest point of the segment.
inline double distanceToSegment(double x, double y, const Segment& s) {
    const double dx = s.bx - s.ax;
    const double dy = s.by - s.ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((x - s.ax) * dx + (y - s.ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.ax + t * dx), y - (s.ay + t * dy));
}
