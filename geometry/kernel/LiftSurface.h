#pragma once

// The paraboloid z = slope * ((x - centerX)^2 + (y - centerY)^2) + offset that the plane points
// are lifted to, as its four numbers: what a lift reads and what the envelope's tangent planes
// touch. The scene's Paraboloid keeps the same four and hands them out as this record
// (Paraboloid::surface).
struct LiftSurface {
    double slope;
    double centerX;
    double centerY;
    double offset;
};
