#pragma once
// What the process holds in memory, for soaks and benchmarks: the bytes of live heap blocks
// (under AddressSanitizer its own count, which leaves out the blocks it keeps in quarantine),
// and the resident set.
#include <cstddef>

namespace engine {

size_t liveHeapBytes();
size_t residentBytes();

}  // namespace engine
