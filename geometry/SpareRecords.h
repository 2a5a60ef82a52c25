#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Records (faces, vertices) kept to be remade instead of deleted belong to no structure while
// they wait. Under AddressSanitizer they are poisoned meanwhile, so that a read through a
// pointer kept from before reports, as a read of a deleted record would; elsewhere these do
// nothing.
inline void markSpare(void* record, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(record, size);
#else
    (void)record;
    (void)size;
#endif
}

// Before a spare record is remade or deleted.
inline void markInUse(void* record, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(record, size);
#else
    (void)record;
    (void)size;
#endif
}
