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

// The plane against the lifted side:
//  - every triangle without a super corner is the projection of a lower hull face (one whose
//    normal does not point up towards (0, 0, 1e9)), unless it is one side of a cocircular tie
//    (no placed point lies inside its circle beyond the orientation tolerance);
//  - every other lower hull face lies along the boundary of the point set, its circumcircle
//    reaching a super corner (which is why the triangulation lacks it), or is the other side of
//    such a tie (a fourth placed point on its circle within the tolerance).
// Trivially true while the hull has no faces.
::testing::AssertionResult checkLowerHullMatchesTriangulation(const Scene& scene);

// The circumcentre of every triangle without a super corner is a finite corner of the
// envelope, at the height where the tangent planes of the triangle's lifted corners meet.
// Trivially true while the hull has no faces.
::testing::AssertionResult checkEnvelopeOverCircumcentres(const Scene& scene);

// Every checker available for a scene, one after the other: triangulation, Voronoi map, the
// lifted points, hull, envelope and the two cross-checks above (the hull and envelope ones once
// the hull has faces; before that the envelope must be empty). A scene without points must
// hold nothing but the super-triangle. Exactly four points whose lifts are coplanar (four
// cocircular clicks) give a knowingly flat hull, which the hull checker refuses.
::testing::AssertionResult checkScene(const Scene& scene);
