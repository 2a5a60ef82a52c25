#include "app/ClickPlacement.h"

#include <cmath>
#include <cstdlib>

#include "geometry/kernel/Vertex.h"
#include "scene/InputPoint.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

// A new point closer than this to a placed one in both coordinates (inclusive) is dropped:
// 10 pixels in a 400-pixel view.
constexpr double nearPointLimit = 0.05;
// The jitter step is a third of a pixel: one pixel spans 2 / viewSize view units.
constexpr double pixelsPerJitterStep = 1.5;
// The view spans -1 to 1: two units across viewSize pixels.
constexpr double viewSpan = 2.0;
constexpr int planeCoordCount = 2;

// Pixel column or row to view units. The pixel distance from the viewport's edge is truncated
// to whole pixels before scaling; y grows downwards in both systems.
double pixelToView(int pixel, double viewOffset, double viewSize) {
    return viewSpan * std::trunc(pixel - viewOffset) / viewSize - 1.0;
}

// -1, 0 or +1 jitter steps, from one draw of the unseeded standard generator.
double jitterSteps() { return static_cast<double>(std::rand() % 3 - 1); }

bool nearPlacedPoint(const PointList& points, double px, double py) {
    for (const InputPoint& point : points) {
        if (std::fabs(point.x - px) <= nearPointLimit &&
            std::fabs(point.y - py) <= nearPointLimit) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool placeClick(double viewSize, double viewOffsetX, double viewOffsetY, int x, int y,
                PointList& points, Scene& scene) {
    // 1. Convert with the viewport of the last reshape.
    double px = pixelToView(x, viewOffsetX, viewSize);
    double py = pixelToView(y, viewOffsetY, viewSize);

    // 2. A window of zero size gives an infinite or undefined position (0 / 0 at the
    //    viewport's corner), which the range test below would let through; drop it.
    if (!std::isfinite(px) || !std::isfinite(py)) {
        return false;
    }

    // 3. Outside the square: the bounds themselves belong to it.
    if (std::fabs(px) > 1.0 || std::fabs(py) > 1.0) {
        return false;
    }

    // 4. Jitter each coordinate by -1, 0 or +1 third of a pixel, x first, so that clicks on the
    //    pixel lattice do not line up exactly. It comes after the range test: a click on the
    //    edge may end a hair outside the square.
    const double jitterStep = 1.0 / (viewSize * pixelsPerJitterStep);
    px += jitterSteps() * jitterStep;
    py += jitterSteps() * jitterStep;

    // 5. Too near a placed point, on the jittered position.
    if (nearPlacedPoint(points, px, py)) {
        return false;
    }

    // 6. The list keeps its copy, newest first; the vertex owns another.
    points.pushFront(InputPoint{px, py});
    Vertex* vertex = new Vertex(new double[planeCoordCount]{px, py}, planeCoordCount);
    scene.addPoint(vertex);
    return true;
}
