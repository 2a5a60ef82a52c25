#pragma once

class Scene;

// Plane diagrams at height z, in view units. Each sets its own colour and emits primitives;
// the caller sets up the matrices and every other piece of GL state.

// A circle as a closed loop of 50 vertices, in the current colour.
void drawCircle(double centerX, double centerY, double z, double radius);
// The triangles without a super-triangle corner, cyan.
void drawDelaunayEdges(const Scene& scene, double z);
// The circumcircle of every triangle, green.
void drawCircumcircles(const Scene& scene, double z);
// Every Voronoi edge, once from each end, yellow.
void drawVoronoiEdges(const Scene& scene, double z);
