#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "geometry/Vertex.h"

// Running sums of x, y and z over a hull's vertices in ascending id from 0.0, as the centroid
// sums them. A vertex with a larger id than all before it extends the sums with the same
// additions a full pass would make; any other change sums afresh.
// Kept for speed alone: every insertion needs the centroid, and a full pass makes a relift
// quadratic (docs/performance.md has the figures).
class CentroidSums {
  public:
    using VertexMap = std::map<std::uint32_t, Vertex*>;

    // True when p, about to join vertexMap, extends the sums.
    bool extendedBy(const VertexMap& vertexMap, const Vertex* p) const;
    // After p joined vertexMap: extends the sums by p when `extends`, else sums afresh.
    void joined(const VertexMap& vertexMap, const Vertex* p, bool extends);
    // The sums afresh from a full pass over vertexMap.
    void resum(const VertexMap& vertexMap);
    // vertexMap is about to be refilled out of id order: the centroid sums in full until resum.
    void suspend() { kept = false; }

    // The mean of vertexMap's coordinates into mean[0..2]: from the sums where they are the sums
    // over exactly vertexMap, from a full pass otherwise (the same additions either way).
    void centroidInto(const VertexMap& vertexMap, double* mean) const;

  private:
    bool matches(const VertexMap& vertexMap) const;

    double sums[3] = {0.0, 0.0, 0.0};
    std::size_t summedCount = 0;
    std::uint32_t newestSummedId = 0;
    bool kept = true;
};
