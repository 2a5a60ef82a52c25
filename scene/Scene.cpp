#include "scene/Scene.h"

#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/KeptFaces.h"
#include "scene/VoronoiDiagram.h"

namespace {

// A new lifted vertex over (x, y), taking the next vertex id, in the pool of the hull it is
// inserted into, which owns it.
Vertex* liftedVertex(ConvexHull& hull, const Paraboloid& paraboloid, double x, double y) {
    return hull.makeVertex(x, y, paraboloid.heightAt(x, y));
}

}  // namespace

Scene::Scene(PointList& points)
    : triangulation(nullptr), hull(nullptr), points(&points), paraboloid(nullptr) {
    // voronoi and envelope start empty. The triangulation comes first so that its super-triangle
    // takes the first ids of the scene.
    triangulation = new DelaunayTriangulation();
    hull = new ConvexHull();
    paraboloid = new Paraboloid();
}

Scene::~Scene() {
    releaseVoronoiDiagram(voronoi);
    envelopeUpdates.release(envelope);
    delete triangulation;
    delete hull;
    delete paraboloid;
}

void Scene::addPoint(Vertex* vertex) {
    // 1. The plane side. A vertex that no triangle contains is refused by the triangulation and
    //    released here; nothing else changes.
    if (!triangulation->insert(vertex)) {
        delete vertex;
        return;
    }
    // 2. The diagram follows the triangulation: the records of the split and flipped triangles
    //    go, the new triangles get theirs.
    voronoiUpdates.update(*triangulation, voronoi);
    // 3. The lifted twin takes its id only now, so it is always newer than the plane vertex. It
    //    lies below the hull face over the triangle the plane insert split, which the hull
    //    searches from.
    hull->insert(liftedVertex(*hull, *paraboloid, vertex->x(), vertex->y()),
                 triangulation->lastSplitCorners);
    // 4. The envelope follows the hull: the faces of the new point and of the horizon around it
    //    are made again; the others stay as they are.
    envelopeUpdates.update(*hull, paraboloid->surface(), envelope);
}

void Scene::relift() {
    // 1. Every placed point, newest first, lifted with the current paraboloid.
    std::vector<KeptFaces::Lift> lifts;
    lifts.reserve(points->size());
    for (const InputPoint& point : *points) {
        lifts.push_back({point.x, point.y, paraboloid->heightAt(point.x, point.y)});
    }
    // 2. The hull of the new lifts: the faces do not depend on the paraboloid, so where the hull
    //    can vouch for them it keeps them and takes the new heights; otherwise the same hull
    //    object, emptied (its faces and old lifted vertices released), takes every lift anew
    //    with a fresh id, in that order. Given all at once, the hull knows the points to come.
    const bool keptFaces = KeptFaces::relift(*hull, lifts);
    if (!keptFaces) {
        hull->clear();
        std::vector<Vertex*> lifted;
        lifted.reserve(lifts.size());
        for (const KeptFaces::Lift& lift : lifts) {
            lifted.push_back(hull->makeVertex(lift[0], lift[1], lift[2]));
        }
        hull->insertAll(lifted);
    }
    // 3. The envelope of the new hull: over kept faces the envelope's faces are kept too and
    //    take their new corners; otherwise it is built afresh. The plane side does not depend
    //    on the paraboloid.
    if (keptFaces) {
        envelopeUpdates.relift(*hull, paraboloid->surface(), envelope);
    } else {
        buildEnvelope();
    }
}

void Scene::reset() {
    // 1. No placed points.
    points->clear();
    // 2.-4. Fresh triangulation (new super-triangle ids), hull and default paraboloid; each
    //       replaced structure is released once its successor is in place.
    DelaunayTriangulation* oldTriangulation = triangulation;
    triangulation = new DelaunayTriangulation();
    delete oldTriangulation;
    ConvexHull* oldHull = hull;
    hull = new ConvexHull();
    delete oldHull;
    Paraboloid* oldParaboloid = paraboloid;
    paraboloid = new Paraboloid();
    delete oldParaboloid;
    // 5.-6. No envelope and no diagram until the next point is added.
    envelopeUpdates.release(envelope);
    releaseVoronoiDiagram(voronoi);
    voronoiUpdates.forget();
}

void Scene::buildVoronoi() { voronoiUpdates.rebuild(*triangulation, voronoi); }

void Scene::buildEnvelope() { envelopeUpdates.rebuild(*hull, paraboloid->surface(), envelope); }
