#pragma once
// Shared set-up of the fuzz targets: the engine and game types registered once, the log kept
// quiet, preferences in memory, and the data folder a private copy of data/ (a target may load
// scenes that write their navigation cache beside them; the source tree stays untouched).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Idempotent; call first in every LLVMFuzzerTestOneInput.
void setUp();
// The private data folder.
const std::string& dataDir();
// A path for a scratch file of this process.
std::string scratchFile(const std::string& name);
// Writes `bytes` to `path` (replacing it).
void writeFile(const std::string& path, std::string_view bytes);
// The input as text.
inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace fuzz
