#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Records (faces, vertices) released to a pool belong to no structure while they wait to be used
// again. Under AddressSanitizer they are poisoned meanwhile, so that a read through a pointer
// kept from before reports, as a read of a deleted record would; elsewhere these do nothing.
inline void markSpare(void* record, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(record, size);
#else
    (void)record;
    (void)size;
#endif
}

// Before a pooled record is used again or its memory freed.
inline void markInUse(void* record, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(record, size);
#else
    (void)record;
    (void)size;
#endif
}
