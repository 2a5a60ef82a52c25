#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "geometry/envelope/EnvelopeUpdater.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/VoronoiUpdater.h"
#include "scene/VoronoiVertex.h"

// The one model object: the plane side (triangulation and Voronoi map) and the lifted side
// (hull of the lifted points and the upper envelope), kept in step with the point list and the
// paraboloid. Owns everything but the point list.
class Scene {
  public:
    VoronoiMap voronoi;  // keyed by triangulation face id
    DelaunayTriangulation* triangulation;
    ConvexHull* hull;
    std::list<Geometry::HullFace*> envelope;  // one face per hull vertex, ascending vertex id
    PointList* points;                        // not owned
    Paraboloid* paraboloid;

    explicit Scene(PointList& points);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Inserts the plane vertex (which the scene then owns) into the triangulation, rebuilds the
    // Voronoi map, lifts the point into the hull and rebuilds the envelope.
    void addPoint(Vertex* vertex);
    // Rebuilds the lifted side from the point list, newest first, after a paraboloid change.
    void relift();
    // Empties the point list and starts over with a fresh triangulation, hull and paraboloid.
    void reset();

    // Whole rebuilds of the Voronoi map and the envelope. A click updates both in place
    // instead, touching only what it changed; the content is the same.
    void buildVoronoi();
    void buildEnvelope();

    // Drawing, defined with the render code.
    void drawHullFaces() const;
    void drawHullEdges() const;
    void drawEnvelopeFaces() const;
    void drawEnvelopeEdges() const;

  private:
    // What the last build or update of `voronoi` and `envelope` saw, so that the next click
    // can update them.
    VoronoiUpdater voronoiUpdates;
    EnvelopeUpdater envelopeUpdates;
};
