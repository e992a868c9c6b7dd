#include "platform/allocator_policy.h"

#include <malloc.h>

namespace trolvin::platform {

namespace {

// A long spool list answers megabytes of JSON. With glibc's defaults such blocks
// go back to the system when freed and come back as fresh pages at the next
// call, and touching fresh pages costs more than writing the answer. Blocks up
// to this size stay in the heap instead.
constexpr int kKeptBlockBytes = 16 * 1024 * 1024;
// Freed memory at the top of the heap is returned only beyond this much.
constexpr int kKeptFreeBytes = 2 * kKeptBlockBytes;

}  // namespace

void configure_allocator() {
    mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

void release_free_memory() { malloc_trim(0); }

}  // namespace trolvin::platform
