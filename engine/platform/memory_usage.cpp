#include "engine/platform/memory_usage.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

// Present only in sanitizer builds.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace engine {

size_t liveHeapBytes() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
#ifdef __EMSCRIPTEN__
    const struct mallinfo m = mallinfo();  // the browser build's C library has no mallinfo2
#else
    const struct mallinfo2 m = mallinfo2();
#endif
    return size_t(m.uordblks) + size_t(m.hblkhd);
}

size_t residentBytes() {
#ifdef __EMSCRIPTEN__
    // No /proc: the WebAssembly memory is all the page holds for the game.
    return size_t(__builtin_wasm_memory_size(0)) * 65536;
#endif
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace engine
