#pragma once

#include <cstddef>
#include <vector>

// Working space for `count` items that are usually few (a face's corners, a vertex's ring):
// on the stack up to N, on the heap beyond.
template <typename T, std::size_t N>
class ShortArray {
  public:
    explicit ShortArray(std::size_t count) {
        if (count > N) {
            onHeap.resize(count);
            items = onHeap.data();
        }
    }
    ShortArray(const ShortArray&) = delete;
    ShortArray& operator=(const ShortArray&) = delete;

    T* data() { return items; }
    T& operator[](std::size_t i) { return items[i]; }

  private:
    T onStack[N];
    std::vector<T> onHeap;
    T* items = onStack;
};
