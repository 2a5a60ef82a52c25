#pragma once

class PointList;
class Scene;

// Turns a button press at window pixel (x, y) into a new point, using the square viewport of
// the last reshape. Returns whether a point was added (to the front of `points` and, as a new
// plane vertex, to `scene`); a click outside the square, on a window of zero size, or within
// 0.05 of a placed point changes nothing. Needs no window system, so any driver can replay
// clicks through it.
bool placeClick(double viewSize, double viewOffsetX, double viewOffsetY, int x, int y,
                PointList& points, Scene& scene);
