#include "app/AllocatorTuning.h"

// Any C library header tells which C library this is; __GLIBC__ is unset before one.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>

namespace {

// Blocks up to this size come from the heap instead of their own mapping, and the heap keeps
// up to this much free space at its top instead of trimming it. 32 MiB, the largest mapping
// threshold glibc accepts on 64-bit targets, covers the driver's per-frame vertex and command
// buffers even at a thousand points with every overlay shown (16 MiB still let some frames map
// theirs afresh); 32-bit targets accept at most half of it. The memory stays with the process,
// which reuses it on the next frame.
constexpr int keptBlockBytes = 32 * 1024 * 1024;
constexpr int keptBlockBytes32Bit = 16 * 1024 * 1024;

}  // namespace
#endif

void tuneAllocatorForFrames() {
#if defined(__GLIBC__)
    // Setting either threshold by hand also stops glibc from adjusting them on its own. mallopt
    // returns 0 for a value it refuses.
    int kept = keptBlockBytes;
    if (mallopt(M_MMAP_THRESHOLD, kept) == 0) {
        kept = keptBlockBytes32Bit;
        mallopt(M_MMAP_THRESHOLD, kept);
    }
    mallopt(M_TRIM_THRESHOLD, kept);
#endif
}
