/*
 * Asks the allocator and the kernel for the process's current memory use, in bytes.
 */
#include "engine/platform/memory_usage.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

// Present only in sanitizer builds.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace engine {

size_t liveHeapBytes() {
    // The weak symbol has a null address when no sanitizer is linked in.
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 m = mallinfo2();
    // Blocks in use inside the arenas plus those mapped separately.
    return m.uordblks + m.hblkhd;
}

size_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field is the resident set in pages; a failed read gives 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace engine
