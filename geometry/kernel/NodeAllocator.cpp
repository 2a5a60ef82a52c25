/*
 * Passes node requests to the global operator new and delete through one stateless object, so
 * allocators holding it compare equal.
 */
#include "geometry/kernel/NodeAllocator.h"

#include <new>

namespace {

class HeapNodes final : public NodeSource {
  public:
    void* allocateNode(std::size_t bytes, std::size_t alignment) override {
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            return ::operator new(bytes, std::align_val_t(alignment));
        }
        return ::operator new(bytes);
    }
    void releaseNode(void* node, std::size_t bytes, std::size_t alignment) override {
        // Must match the test in allocateNode, since memory from aligned new needs aligned delete.
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            ::operator delete(node, bytes, std::align_val_t(alignment));
            return;
        }
        ::operator delete(node, bytes);
    }
};

}  // namespace

NodeSource* heapNodes() {
    // Built on first call, so containers constructed during static initialisation can already use
    // it.
    static HeapNodes heap;
    return &heap;
}
