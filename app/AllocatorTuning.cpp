#include "app/AllocatorTuning.h"

// Any C library header tells which C library this is; __GLIBC__ is unset before one.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Blocks up to this size come from the heap instead of their own mapping, and the heap keeps
// up to this much free space at its top instead of trimming it. 16 MiB covers the driver's
// per-frame vertex and command buffers and is within the largest mapping threshold glibc
// accepts on 32- and 64-bit targets alike; the memory stays with the process, which reuses it
// on the next frame.
constexpr int keptBlockBytes = 32 * 1024 * 1024;

}  // namespace

void tuneAllocatorForFrames() {
#if defined(__GLIBC__)
    // Setting either threshold by hand also stops glibc from adjusting them on its own.
    mallopt(M_MMAP_THRESHOLD, keptBlockBytes);
    mallopt(M_TRIM_THRESHOLD, keptBlockBytes);
#endif
}
