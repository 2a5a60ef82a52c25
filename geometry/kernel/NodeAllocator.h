#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <utility>

// Where the model's ordered maps and sets take their nodes from: the heap, or the pool of the
// structure that owns them (a hull's faceMap and its lifted vertices' incident sets come from
// geometry/hull/HullRecords). Every container of one kind has one type whichever source it uses, so
// code that reads them does not care.
class NodeSource {
  public:
    virtual void* allocateNode(std::size_t bytes, std::size_t alignment) = 0;
    // `bytes` and `alignment` as the node was allocated with.
    virtual void releaseNode(void* node, std::size_t bytes, std::size_t alignment) = 0;

  protected:
    ~NodeSource() = default;
};

// The heap (operator new and delete), the source of every container not given another.
NodeSource* heapNodes();

// A standard allocator over a NodeSource. A container keeps the source it was made with for its
// whole life: a copy of a container takes its nodes from the heap, and assignment and swap
// leave each container's source in place (like std::pmr::polymorphic_allocator).
template <class T>
class NodeAllocator {
  public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;

    NodeAllocator() noexcept : source(heapNodes()) {}
    explicit NodeAllocator(NodeSource* from) noexcept : source(from) {}
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) noexcept : source(other.source) {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(source->allocateNode(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* node, std::size_t n) noexcept {
        source->releaseNode(node, n * sizeof(T), alignof(T));
    }
    NodeAllocator select_on_container_copy_construction() const { return NodeAllocator(); }

    NodeSource* source;
};

template <class T, class U>
bool operator==(const NodeAllocator<T>& a, const NodeAllocator<U>& b) noexcept {
    return a.source == b.source;
}
template <class T, class U>
bool operator!=(const NodeAllocator<T>& a, const NodeAllocator<U>& b) noexcept {
    return a.source != b.source;
}

template <class Key>
using NodeSet = std::set<Key, std::less<Key>, NodeAllocator<Key>>;
template <class Key, class Value>
using NodeMap = std::map<Key, Value, std::less<Key>, NodeAllocator<std::pair<const Key, Value>>>;
