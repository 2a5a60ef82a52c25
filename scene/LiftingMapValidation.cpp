#include "scene/LiftingMapValidation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/ViolationReport.h"
#include "geometry/triangulation/DelaunayFace.h"
#include "scene/Scene.h"

namespace {

using Place = std::pair<double, double>;
using Triple = std::array<Place, 3>;

Place placeOf(const Vertex* v) { return {v->x(), v->y()}; }

// The three places in ascending order: the same key for a triangle and for the hull face over it.
Triple tripleOf(const Geometry::Face* f) {
    Triple t{placeOf(f->vertices[0]), placeOf(f->vertices[1]), placeOf(f->vertices[2])};
    std::sort(t.begin(), t.end());
    return t;
}

bool hasSuperCorner(const Geometry::Face* f) {
    return f->vertices[0]->isSuper || f->vertices[1]->isSuper || f->vertices[2]->isSuper;
}

// Lower: the outside lies below, so the corners run clockwise seen from above.
bool isLower(const Geometry::HullFace* f) { return f->planeTurn() < 0; }

std::string nameOf(const Triple& t) {
    std::string text;
    for (const Place& p : t) {
        text += "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")";
    }
    return text;
}

}  // namespace

std::vector<std::string> liftingMapViolations(const Scene& scene) {
    std::vector<std::string> found;
    const ConvexHull& hull = *scene.hull;
    const DelaunayTriangulation& plane = *scene.triangulation;
    if (!hull.valid) return found;

    std::vector<const Vertex*> superCorners;
    for (const auto& entry : plane.vertexMap) {
        if (entry.second->isSuper) superCorners.push_back(entry.second);
    }

    // The lower faces, by their places.
    std::map<Triple, const Geometry::HullFace*> lowerFaces;
    for (const auto& [id, f] : hull.faceMap) {
        if (!isLower(f)) continue;
        if (hull.flat) {
            ViolationReport(found) << "flat hull has the lower face " << id;
            continue;
        }
        lowerFaces.emplace(tripleOf(f), f);
    }

    // 1. Triangles without a super corner are lower faces.
    std::map<Triple, const Geometry::DelaunayFace*> triangles;
    for (const auto& [id, t] : plane.faceMap) {
        if (hasSuperCorner(t)) continue;
        const Triple key = tripleOf(t);
        triangles.emplace(key, t);
        if (lowerFaces.count(key) == 0) {
            ViolationReport(found)
                << "triangle " << id << " " << nameOf(key) << " is not a lower face of the hull";
        }
    }

    // 2. Lower faces are triangles, unless a super corner lies inside their circle.
    for (const auto& [key, f] : lowerFaces) {
        if (triangles.count(key) != 0) continue;
        bool cutOff = false;
        for (const Vertex* corner : superCorners) {
            // The face's corners run clockwise in the plane: in their stored order the sign is
            // negative for a point inside.
            cutOff = cutOff || inCircleSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                            f->vertices[2]->coords, corner->coords) < 0;
        }
        if (!cutOff) {
            ViolationReport(found) << "lower hull face " << f->id << " " << nameOf(key)
                                   << " is no triangle of the triangulation";
        }
    }

    // 3. Voronoi vertices under envelope corners. The envelope holds one face per hull vertex,
    //    in ascending vertex id.
    if (scene.envelope.empty() || scene.envelope.size() != hull.vertexMap.size()) {
        if (!scene.envelope.empty()) {
            ViolationReport(found) << "the envelope has " << scene.envelope.size() << " faces for "
                                   << hull.vertexMap.size() << " hull vertices";
        }
        return found;
    }
    std::map<Place, std::set<Place>> cornersAt;  // hull vertex place -> its envelope corners
    auto face = scene.envelope.begin();
    for (const auto& entry : hull.vertexMap) {
        std::set<Place>& corners = cornersAt[placeOf(entry.second)];
        for (int c = 0; c < (*face)->vertexCount; ++c) {
            corners.insert(placeOf((*face)->vertices[c]));
        }
        ++face;
    }
    const LiftSurface surface = scene.paraboloid->surface();
    for (const auto& [key, t] : triangles) {
        const auto lower = lowerFaces.find(key);
        if (lower == lowerFaces.end() || !Envelope::dualOf(lower->second, surface).exists) continue;
        const auto record = scene.voronoi.find(t->id);
        if (record == scene.voronoi.end()) {
            ViolationReport(found) << "triangle " << t->id << " has no Voronoi vertex";
            continue;
        }
        const Place centre{record->second->center[0], record->second->center[1]};
        for (const Place& point : key) {
            const auto corners = cornersAt.find(point);
            if (corners == cornersAt.end()) {
                ViolationReport(found) << "no envelope face for the point (" << point.first << ", "
                                       << point.second << ")";
            } else if (corners->second.count(centre) == 0) {
                ViolationReport(found)
                    << "the Voronoi vertex (" << centre.first << ", " << centre.second
                    << ") of triangle " << t->id << " stands under no corner of the envelope "
                    << "face of (" << point.first << ", " << point.second << ")";
            }
        }
    }
    return found;
}
