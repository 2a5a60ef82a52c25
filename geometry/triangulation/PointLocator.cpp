#include "geometry/triangulation/PointLocator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"

using Geometry::DelaunayFace;

namespace {

// Points beyond this in either coordinate are located by the scan (which finds no triangle for
// them: the super-triangle lies within 1000 of the origin).
constexpr double coordinateLimit = 1024.0;
// A triangle is listed in the cells its box covers when that is at most this many cells in
// each direction; a larger box goes to the always-checked list.
constexpr int maxCellsAcross = 4;
// The grid is sized for about this many triangles per cell.
constexpr double facesPerCell = 2.0;
constexpr int maxGridSide = 1024;
// Below this many triangles the grid is a single cell: a short list is searched as fast.
constexpr std::size_t smallestRebuild = 64;
// The grid is made again when the number of triangles reaches this multiple of the number it
// was made for.
constexpr std::size_t growthBeforeRebuild = 2;
// The grid over the placed points is grown by this fraction of its side on every side, so that
// points placed a little outside the present ones still fall into proper cells.
constexpr double gridPadding = 0.05;
// With no placed point yet (or all at one place), the grid covers the view square.
constexpr double defaultGridOrigin = -1.0;
constexpr double defaultGridSide = 2.0;

constexpr double infinity = std::numeric_limits<double>::infinity();

bool isFinitePoint(const Vertex* p) { return std::isfinite(p->x()) && std::isfinite(p->y()); }

}  // namespace

PointLocator::PointLocator() : cells(1) {}

PointLocator::Entry PointLocator::entryFor(DelaunayFace* face) {
    // Containment is exact, so every point a triangle accepts lies within its corners' box.
    const Vertex* a = face->vertices[0];
    const Vertex* b = face->vertices[1];
    const Vertex* c = face->vertices[2];
    return {std::min({a->x(), b->x(), c->x()}),
            std::min({a->y(), b->y(), c->y()}),
            std::max({a->x(), b->x(), c->x()}),
            std::max({a->y(), b->y(), c->y()}),
            face,
            a->isSuper || b->isSuper || c->isSuper};
}

// Both are monotone in their argument (a subtraction and a product by a positive constant
// round monotonically, and so does the clamp to the grid), so x <= x' gives
// columnOf(x) <= columnOf(x'). For a positive value truncation is the floor.
int PointLocator::cellIndex(double scaled) const {
    if (!(scaled > 0.0)) return 0;
    if (scaled >= static_cast<double>(gridSide)) return gridSide - 1;
    return static_cast<int>(scaled);
}

int PointLocator::columnOf(double x) const { return cellIndex((x - originX) * inverseCellSide); }

int PointLocator::rowOf(double y) const { return cellIndex((y - originY) * inverseCellSide); }

PointLocator::CellRange PointLocator::cellsOf(const Entry& entry) const {
    if (!std::isfinite(entry.minX) || !std::isfinite(entry.maxX) || !std::isfinite(entry.minY) ||
        !std::isfinite(entry.maxY)) {
        return {0, 0, 0, 0, true};
    }
    CellRange range{columnOf(entry.minX), columnOf(entry.maxX), rowOf(entry.minY),
                    rowOf(entry.maxY), false};
    range.wide = range.lastColumn - range.firstColumn >= maxCellsAcross ||
                 range.lastRow - range.firstRow >= maxCellsAcross;
    return range;
}

void PointLocator::add(const Entry& entry) {
    const CellRange range = cellsOf(entry);
    if (range.wide) {
        wideEntries.push_back(entry);
        return;
    }
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            cells[static_cast<std::size_t>(row) * gridSide + column].push_back(entry);
        }
    }
}

void PointLocator::faceEntered(DelaunayFace* face) {
    add(entryFor(face));
    ++faceCount;
    newestFaceId = std::max(newestFaceId, face->id);
}

void PointLocator::faceLeaving(const DelaunayFace* face) {
    // The same computation as when the face was entered, on the same grid (a rebuild re-enters
    // every face), so it names the same cells. Entries are matched by pointer only: a stale
    // entry is never read through.
    const CellRange range = cellsOf(entryFor(const_cast<DelaunayFace*>(face)));
    const auto removeFrom = [face](std::vector<Entry>& list) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [face](const Entry& e) { return e.face == face; });
        if (found == list.end()) return false;
        *found = list.back();
        list.pop_back();
        return true;
    };
    bool removed = true;
    if (range.wide) {
        removed = removeFrom(wideEntries);
    } else {
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                removed =
                    removeFrom(cells[static_cast<std::size_t>(row) * gridSide + column]) && removed;
            }
        }
    }
    // A face the index did not hold means faceMap was filled some other way.
    if (!removed || faceCount == 0) {
        inStep = false;
        return;
    }
    --faceCount;
}

void PointLocator::regrid(std::vector<Entry> entries, std::size_t faceTotal) {
    ++rebuildCount;
    // The square spanned by the boxes of the triangles on placed points only, padded.
    double low[2] = {infinity, infinity};
    double high[2] = {-infinity, -infinity};
    for (const Entry& entry : entries) {
        if (entry.hasSuperCorner || !std::isfinite(entry.minX) || !std::isfinite(entry.maxX) ||
            !std::isfinite(entry.minY) || !std::isfinite(entry.maxY)) {
            continue;
        }
        low[0] = std::min(low[0], entry.minX);
        low[1] = std::min(low[1], entry.minY);
        high[0] = std::max(high[0], entry.maxX);
        high[1] = std::max(high[1], entry.maxY);
    }
    double side = std::max(high[0] - low[0], high[1] - low[1]);
    if (side > 0.0 && std::isfinite(side)) {
        originX = (low[0] + high[0] - side) * 0.5 - gridPadding * side;
        originY = (low[1] + high[1] - side) * 0.5 - gridPadding * side;
        side *= 1.0 + 2.0 * gridPadding;
    } else {
        originX = defaultGridOrigin;
        originY = defaultGridOrigin;
        side = defaultGridSide;
    }
    const double cellsWanted = static_cast<double>(faceTotal) / facesPerCell;
    gridSide =
        faceTotal < smallestRebuild
            ? 1
            : std::clamp(static_cast<int>(std::ceil(std::sqrt(cellsWanted))), 1, maxGridSide);
    cellSide = side / gridSide;
    inverseCellSide = gridSide / side;

    cells.assign(static_cast<std::size_t>(gridSide) * gridSide, {});
    wideEntries.clear();
    for (const Entry& entry : entries) add(entry);
    rebuildAtFaceCount = std::max(smallestRebuild, growthBeforeRebuild * faceTotal);
}

void PointLocator::regridFromEntries() {
    std::vector<Entry> entries;
    entries.reserve(faceCount);
    entries.insert(entries.end(), wideEntries.begin(), wideEntries.end());
    for (int row = 0; row < gridSide; ++row) {
        for (int column = 0; column < gridSide; ++column) {
            for (const Entry& entry : cells[static_cast<std::size_t>(row) * gridSide + column]) {
                const CellRange range = cellsOf(entry);
                if (range.firstColumn == column && range.firstRow == row) entries.push_back(entry);
            }
        }
    }
    regrid(std::move(entries), faceCount);
}

void PointLocator::rebuild(const DelaunayFaceMap& faceMap) {
    std::vector<Entry> entries;
    entries.reserve(faceMap.size());
    newestFaceId = 0;
    for (const auto& [id, face] : faceMap) {
        entries.push_back(entryFor(face));
        newestFaceId = std::max(newestFaceId, face->id);
    }
    faceCount = faceMap.size();
    inStep = true;
    regrid(std::move(entries), faceCount);
}

DelaunayFace* PointLocator::locate(const DelaunayFaceMap& faceMap, const Vertex* p) {
    if (!isFinitePoint(p) || std::fabs(p->x()) > coordinateLimit ||
        std::fabs(p->y()) > coordinateLimit) {
        ++fallbackCount;
        return nullptr;
    }
    if (!inStep || faceMap.empty() || faceMap.size() != faceCount ||
        faceMap.rbegin()->first != newestFaceId) {
        rebuild(faceMap);
    } else if (faceCount >= rebuildAtFaceCount) {
        regridFromEntries();
    }

    // The lowest id among the triangles whose box holds p and that accept it. Every triangle
    // that accepts p has p in its box, and is listed in p's cell or among the wide ones.
    const double x = p->x();
    const double y = p->y();
    DelaunayFace* best = nullptr;
    const auto consider = [&](const Entry& entry) {
        if (x < entry.minX || x > entry.maxX || y < entry.minY || y > entry.maxY) return;
        if (best != nullptr && entry.face->id > best->id) return;
        if (entry.face->contains(p)) best = entry.face;
    };
    for (const Entry& entry : cells[static_cast<std::size_t>(rowOf(y)) * gridSide + columnOf(x)]) {
        consider(entry);
    }
    for (const Entry& entry : wideEntries) consider(entry);
    if (best == nullptr) {
        // Outside every triangle (beyond the super-triangle): nothing to prove it by.
        ++fallbackCount;
        return nullptr;
    }
    return best;
}
