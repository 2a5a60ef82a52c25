#pragma once

// Keeps glibc's allocator from handing large blocks back to the kernel after every frame. The
// GL driver allocates and frees buffers of a few hundred kilobytes on each frame; with the
// default thresholds each of them is a fresh mmap whose pages fault in again on first touch.
// Call once, early in main, before any window opens. Does nothing on other C libraries.
void tuneAllocatorForFrames();
