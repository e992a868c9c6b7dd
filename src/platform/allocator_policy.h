#pragma once

namespace trolvin::platform {

// Sets how the process's allocator keeps freed memory. Called first thing in
// main (and by the benchmarks, so they measure the program as it runs).
void configure_allocator();

// Hands the free memory the allocator keeps back to the system. The window
// calls it when idle after an answer: between user actions a long answer's
// blocks are better returned than kept for a next call that may not come.
void release_free_memory();

}  // namespace trolvin::platform
