#pragma once

#include <cstddef>
#include <list>

#include "scene/InputPoint.h"

// The placed points, newest first. A doubly linked list, so elements keep their place while
// others are added; points are never removed singly, only all at once by a reset.
class PointList {
  public:
    using const_iterator = std::list<InputPoint>::const_iterator;

    void pushFront(const InputPoint& point) { items.push_front(point); }
    void clear() { items.clear(); }

    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }
    const_iterator begin() const { return items.begin(); }  // the newest point
    const_iterator end() const { return items.end(); }

  private:
    std::list<InputPoint> items;
};
