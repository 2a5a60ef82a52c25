#pragma once

class Scene;

// Plane diagrams at height z, in view units. Each sets its own colour and emits primitives;
// the caller sets up the matrices and every other piece of GL state.

// A circle as a closed loop in the current colour, within half a pixel of the true circle
// wherever it can be seen in the square: the regular 50-gon when that is close enough or out
// of sight, finer chords over the part in sight otherwise.
void drawCircle(double centerX, double centerY, double z, double radius);
// The triangles without a super-triangle corner, cyan.
void drawDelaunayEdges(const Scene& scene, double z);
// The circumcircle of every triangle, green.
void drawCircumcircles(const Scene& scene, double z);
// Every Voronoi edge, once from each end, yellow.
void drawVoronoiEdges(const Scene& scene, double z);
