#pragma once

// A circle is drawn as the regular polygon of this many corners inscribed in it, unless the
// polygon would stray visibly inside a large circle (render/Overlays.cpp).
constexpr int circleVertexCount = 50;
// 2 pi / 50: the angle between neighbouring corners. Corner i lies at the angle i times this
// step, never accumulated, so every corner lies on the true circle to rounding.
constexpr double circleAngleStep = 0.12566370614359174;

// The corners of the unit circle's 50-gon, corner i at (cosine[i], sine[i]). Each entry is
// std::cos or std::sin of i * circleAngleStep evaluated at run time by the C library, so a
// circle drawn from the table has exactly the coordinates it would have with both functions
// called afresh for every corner of every circle.
struct UnitCircleCorners {
    double cosine[circleVertexCount];
    double sine[circleVertexCount];
};

// The table, filled on first use.
const UnitCircleCorners& unitCircleCorners();
