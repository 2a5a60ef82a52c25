#include "geometry/triangulation/PointLocator.h"

#include <algorithm>
#include <cmath>

#include "geometry/kernel/Vertex.h"

using Geometry::DelaunayFace;
using Geometry::Face;

namespace {

// The grid is sized for about this many placed points per cell, and made again when the points
// reach this multiple of the number it was made for (so that making it costs a constant per
// point), from this many points on.
constexpr double pointsPerCell = 2.0;
constexpr std::size_t growthBeforeRegrid = 2;
constexpr std::size_t firstRegrid = 16;
constexpr int maxGridSide = 1024;
// The grid over the placed points is grown by this fraction of its side on every side, so that
// points placed a little outside the present ones still fall into proper cells.
constexpr double gridPadding = 0.05;

bool isFinitePoint(const Vertex* p) { return std::isfinite(p->x()) && std::isfinite(p->y()); }

bool samePlace(const Vertex* a, const Vertex* b) { return a->x() == b->x() && a->y() == b->y(); }

// The face across the edge of `face` opposite its corner `corner`, or null when the corner has
// no record of it.
Face* acrossFrom(const Vertex* corner, const DelaunayFace* face) {
    const auto entry = corner->oppositeFaces.find(face->id);
    return entry == corner->oppositeFaces.end() ? nullptr : entry->second;
}

}  // namespace

DelaunayFace* PointLocator::locate(const DelaunayFaceMap& faceMap, const Vertex* p) {
    const bool inStep =
        faceMap.size() == faceCount && (faceMap.empty() || faceMap.rbegin()->first == newestFaceId);
    DelaunayFace* found = nullptr;
    if (inStep && !faceMap.empty() && isFinitePoint(p)) {
        DelaunayFace* start = startNear(p);
        if (start != nullptr) {
            // The start came from a vertex's incident set: it must be a triangle of faceMap.
            const auto entry = faceMap.find(start->id);
            if (entry == faceMap.end() || entry->second != start) start = nullptr;
        }
        if (start == nullptr) start = faceMap.begin()->second;
        found = walk(start, p, faceMap.size());
        if (found != nullptr) found = oldestContaining(found, p);
    }
    if (found == nullptr) ++fallbackCount;
    return found;
}

void PointLocator::changed(const DelaunayFaceMap& faceMap, Vertex* v) {
    faceCount = faceMap.size();
    newestFaceId = faceMap.empty() ? 0 : faceMap.rbegin()->first;
    if (v != nullptr) place(v);
}

DelaunayFace* PointLocator::walk(DelaunayFace* start, const Vertex* p,
                                 std::size_t faceTotal) const {
    DelaunayFace* at = start;
    // A walk that never comes back visits each triangle at most once.
    for (std::size_t steps = 0; steps <= faceTotal; ++steps) {
        Face* next = nullptr;
        for (int k = 0; k < 3 && next == nullptr; ++k) {
            if (Geometry::exactOrientation(at->vertices[k], at->vertices[(k + 1) % 3], p) >= 0) {
                continue;
            }
            next = acrossFrom(at->vertices[(k + 2) % 3], at);
            if (next == nullptr || next->isOuter) return nullptr;  // no record, or outside
        }
        if (next == nullptr) return at;  // no edge has p strictly to its right
        at = static_cast<DelaunayFace*>(next);
    }
    return nullptr;
}

DelaunayFace* PointLocator::oldestContaining(DelaunayFace* found, const Vertex* p) {
    for (int k = 0; k < 3; ++k) {
        Vertex* corner = found->vertices[k];
        if (!samePlace(corner, p)) continue;
        // At a vertex: every triangle of that vertex holds p.
        for (Face* incident : corner->incidentFaces) {
            if (incident->id < found->id) found = static_cast<DelaunayFace*>(incident);
        }
        return found;
    }
    for (int k = 0; k < 3; ++k) {
        if (Geometry::exactOrientation(found->vertices[k], found->vertices[(k + 1) % 3], p) != 0) {
            continue;
        }
        // Inside an edge: the triangle across it holds p too.
        Face* across = acrossFrom(found->vertices[(k + 2) % 3], found);
        if (across != nullptr && !across->isOuter && across->id < found->id) {
            return static_cast<DelaunayFace*>(across);
        }
        return found;
    }
    return found;
}

DelaunayFace* PointLocator::startNear(const Vertex* p) const {
    Vertex* near = cells[cellOf(p->x(), p->y())];
    if (near == nullptr) near = newest;
    if (near == nullptr || near->incidentFaces.empty()) return nullptr;
    return static_cast<DelaunayFace*>(*near->incidentFaces.begin());
}

std::size_t PointLocator::cellOf(double x, double y) const {
    // Truncation is the floor for the positive values; others, and NaN, clamp to the first cell.
    auto index = [this](double scaled) {
        if (!(scaled > 0.0)) return 0;
        if (scaled >= static_cast<double>(gridSide)) return gridSide - 1;
        return static_cast<int>(scaled);
    };
    const int column = index((x - originX) * inverseCellSide);
    const int row = index((y - originY) * inverseCellSide);
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(gridSide) +
           static_cast<std::size_t>(column);
}

void PointLocator::place(Vertex* v) {
    placed.push_back(v);
    newest = v;
    if (placed.size() >= regridAtCount) {
        regrid();
    } else if (isFinitePoint(v)) {
        cells[cellOf(v->x(), v->y())] = v;
    }
}

void PointLocator::regrid() {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool any = false;
    for (const Vertex* v : placed) {
        if (!isFinitePoint(v)) continue;
        minX = any ? std::min(minX, v->x()) : v->x();
        minY = any ? std::min(minY, v->y()) : v->y();
        maxX = any ? std::max(maxX, v->x()) : v->x();
        maxY = any ? std::max(maxY, v->y()) : v->y();
        any = true;
    }
    double side = std::max(maxX - minX, maxY - minY);
    if (!(side > 0.0) || !std::isfinite(side)) side = 1.0;
    side *= 1.0 + 2.0 * gridPadding;
    originX = (minX + maxX) / 2.0 - side / 2.0;
    originY = (minY + maxY) / 2.0 - side / 2.0;
    const double wanted = std::ceil(std::sqrt(static_cast<double>(placed.size()) / pointsPerCell));
    gridSide = static_cast<int>(std::min(std::max(wanted, 1.0), static_cast<double>(maxGridSide)));
    inverseCellSide = static_cast<double>(gridSide) / side;
    cells.assign(static_cast<std::size_t>(gridSide) * static_cast<std::size_t>(gridSide), nullptr);
    for (Vertex* v : placed) {
        if (isFinitePoint(v)) cells[cellOf(v->x(), v->y())] = v;  // the newest of a cell stays
    }
    regridAtCount = std::max(firstRegrid, placed.size() * growthBeforeRegrid);
    ++regridCount;
}
