#pragma once

namespace trolvin::platform {

// Sets how the process's allocator keeps freed memory. Called first thing in
// main (and by the benchmarks, so they measure the program as it runs).
void configure_allocator();

}  // namespace trolvin::platform
