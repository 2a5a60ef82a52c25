#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "scene/PointList.h"
#include "scene/Scene.h"

// Places a point as a click in the input window does: at the front of the point list, then as
// a new plane vertex (the next vertex id) handed to Scene::addPoint. Returns that vertex's id.
std::uint32_t placePoint(PointList& points, Scene& scene, double x, double y);

// The lifted side holds one vertex per placed point, at the same x and y, on the current
// paraboloid (z = heightAt(x, y) exactly); the plane side holds the super corners plus one
// vertex per placed point.
::testing::AssertionResult checkLiftedPoints(const Scene& scene);

// The plane against the lifted side: every lower hull face (one whose normal does not point up
// towards (0, 0, 1e9); vertical faces over collinear points are neither) that is not a triangle
// of the triangulation lies along the boundary of the point set, its circumcircle reaching a
// super corner (which is why the triangulation lacks it), or has an empty circle: no placed
// point inside beyond the tolerance. The triangulation is Delaunay edge by edge within the
// tolerance and may keep the other side of near ties (several near-cocircular clicks, runs
// along a pixel row), so its triangles are not required to be lower hull faces.
// Trivially true while the hull has no faces.
::testing::AssertionResult checkLowerHullMatchesTriangulation(const Scene& scene);

// The circumcentre of every triangle without a super corner is a finite corner of the
// envelope, at the height where the tangent planes of the triangle's lifted corners meet.
// Trivially true while the hull has no faces.
::testing::AssertionResult checkEnvelopeOverCircumcentres(const Scene& scene);

// Every number the drawing code hands to OpenGL is finite: triangle circles, hull corners and
// normals, envelope corners and planes.
::testing::AssertionResult checkFiniteForDrawing(const Scene& scene);

// Every checker available for a scene, one after the other: triangulation, Voronoi map, the
// lifted points, hull, envelope and the two cross-checks above (the hull and envelope ones once
// the hull has faces; before that the envelope must be empty). A scene without points must
// hold nothing but the super-triangle.
// While all lifted points lie in one plane (every placed point on one circle or one line within
// the tolerance) the hull is knowingly flat: four stand-in faces, which the hull checker would
// refuse; the scene check then asks only that every lifted point lies in their plane and that
// the envelope, if built, has finite corners on the tangent planes.
// One exception is intended: a hull face over collinear plane points (three clicks on one line
// at the boundary of the point set) has no dual point, and the envelope is then empty until a
// later build; the envelope checks are replaced by requiring it empty.
::testing::AssertionResult checkScene(const Scene& scene);
