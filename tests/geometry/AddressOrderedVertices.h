#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>

#include "geometry/kernel/Vertex.h"

// Vertex records whose index order is their order in a std::set<Vertex*> (ascending address),
// so a test can say which vertex comes first, second, ... when faces order their corners.
// The records are created first, sorted by address, and only then given their coordinates.
class AddressOrderedVertices {
  public:
    AddressOrderedVertices(const std::vector<std::array<double, 3>>& coordinates, int coordCount) {
        for (std::size_t i = 0; i < coordinates.size(); ++i) {
            vertices_.push_back(new Vertex(new double[3]{0.0, 0.0, 0.0}, coordCount));
        }
        std::sort(vertices_.begin(), vertices_.end(), std::less<Vertex*>());
        for (std::size_t i = 0; i < coordinates.size(); ++i) {
            for (int k = 0; k < 3; ++k) vertices_[i]->coords[k] = coordinates[i][k];
        }
    }
    ~AddressOrderedVertices() {
        for (Vertex* v : vertices_) delete v;
    }
    AddressOrderedVertices(const AddressOrderedVertices&) = delete;
    AddressOrderedVertices& operator=(const AddressOrderedVertices&) = delete;

    Vertex* operator[](std::size_t i) const { return vertices_[i]; }
    std::size_t size() const { return vertices_.size(); }
    std::set<Vertex*> asSet() const {
        return std::set<Vertex*>(vertices_.begin(), vertices_.end());
    }
    // The index of a record, or -1.
    int indexOf(const Vertex* v) const {
        auto found = std::find(vertices_.begin(), vertices_.end(), v);
        return found == vertices_.end() ? -1 : static_cast<int>(found - vertices_.begin());
    }

  private:
    std::vector<Vertex*> vertices_;
};
