#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/triangulation/DelaunayFace.h"

struct Vertex;

// Finds the triangle that locateByScan (the reference, in DelaunayTriangulation.h) would find,
// without testing every triangle: a bucket grid over the placed points lists each triangle in
// the cells its corners' box covers; the answer is the lowest id among the triangles whose box
// holds p and that contain it. Containment is exact, so every point a triangle contains lies in
// that box.
//
// The index. Triangles whose box covers at most a few grid cells in each direction are listed
// in each of those cells; all others (long thin ones, and the large triangles with a super
// corner) are kept in one list that every query checks. Cell indices are clamped to the grid,
// which keeps "p in the box" implying "p's cell is among the box's cells" for points and boxes
// outside the grid too. The grid spans the placed points and is made again, finer, whenever
// the number of triangles has doubled since it was last made, from the boxes it holds (without
// reading the triangles again, so that the pause stays short).
//
// Where the answer cannot be proven the locator gives null and the triangulation scans
// (locateByScan): a point with a non-finite coordinate or one beyond the coordinate limit, or no
// triangle of the index containing the point. An index that is not in step with faceMap (counts
// or newest id differ: faceMap was changed other than through the notifications) is made again
// from faceMap before the query.
class PointLocator {
  public:
    PointLocator();

    // The triangle that locateByScan(faceMap, p) returns, or null where the index cannot prove
    // it (the caller then scans). faceMap must hold the triangles this locator was told about
    // (faceEntered, faceLeaving); otherwise the index is made again.
    Geometry::DelaunayFace* locate(const DelaunayFaceMap& faceMap, const Vertex* p);

    // Notifications from the triangulation: a triangle has been entered in faceMap, or is about
    // to leave it (it is still alive and its corners unchanged).
    void faceEntered(Geometry::DelaunayFace* face);
    void faceLeaving(const Geometry::DelaunayFace* face);

    // Queries answered by the scan since construction, for tests and benchmarks.
    std::size_t scanFallbacks() const { return fallbackCount; }
    // Triangles in the always-checked list.
    std::size_t unindexedCount() const { return wideEntries.size(); }
    // Times the index was made again from faceMap: as it grew, or to get back in step.
    std::size_t rebuilds() const { return rebuildCount; }

  private:
    struct Entry {
        // Every point the triangle accepts lies in [minX, maxX] x [minY, maxY].
        double minX;
        double minY;
        double maxX;
        double maxY;
        Geometry::DelaunayFace* face;
        bool hasSuperCorner;  // such boxes reach far beyond the placed points
    };
    // The cells an entry covers, or wide when it is listed with the always-checked ones.
    struct CellRange {
        int firstColumn;
        int lastColumn;
        int firstRow;
        int lastRow;
        bool wide;
    };

    static Entry entryFor(Geometry::DelaunayFace* face);
    int cellIndex(double scaled) const;
    int columnOf(double x) const;
    int rowOf(double y) const;
    CellRange cellsOf(const Entry& entry) const;
    void add(const Entry& entry);
    // A new grid over the boxes of the triangles without a super corner (which span the placed
    // points), sized for `faceTotal` triangles, filled with the given entries. Reads no face.
    void regrid(std::vector<Entry> entries, std::size_t faceTotal);
    // The same from the entries held now (each cell's copy of an entry is taken once).
    void regridFromEntries();
    // The index made afresh from faceMap, for when it is not in step with it.
    void rebuild(const DelaunayFaceMap& faceMap);

    // The grid: gridSide x gridSide square cells of side cellSide from (originX, originY).
    double originX = -1.0;
    double originY = -1.0;
    double cellSide = 2.0;
    double inverseCellSide = 0.5;
    int gridSide = 1;
    std::vector<std::vector<Entry>> cells;
    std::vector<Entry> wideEntries;

    // What the notifications say faceMap holds, to tell whether it is still in step.
    std::size_t faceCount = 0;
    std::uint32_t newestFaceId = 0;
    bool inStep = true;
    // The grid is made again, finer, when faceCount reaches this.
    std::size_t rebuildAtFaceCount = 0;
    std::size_t fallbackCount = 0;
    std::size_t rebuildCount = 0;
};
