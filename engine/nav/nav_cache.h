#pragma once
// The navigation cache: a bake's Detour data kept in a file beside its scene, so a start does
// not bake again. The file is "TDNAV002", the key of what was baked (8 bytes), the size and a
// checksum of the data (8 bytes each), then the data. A cache is used only when all of it
// checks out, the data included: anything else (another key, a cut or damaged file, data that
// is no tile this engine bakes) is no cache, and the caller bakes again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The data of a cache file's bytes; false with `why` when they cannot be trusted.
bool decodeNavCache(std::string_view bytes, uint64_t key, std::vector<unsigned char>& data, std::string& why);
// A cache file's bytes for `data` baked under `key`.
std::string encodeNavCache(uint64_t key, const std::vector<unsigned char>& data);
// Reads the cache at `file` (a regular file only); false with `why` as above.
bool readNavCache(const std::string& file, uint64_t key, std::vector<unsigned char>& data, std::string& why);
// Writes it through a temporary file, so no reader sees half a cache. False when it cannot.
bool writeNavCache(const std::string& file, uint64_t key, const std::vector<unsigned char>& data);

// Checks Detour tile data before Detour reads it (Detour trusts its input): the header, that the
// sizes add up to the data's size, and every index into the tile's arrays. Only what the bake
// makes passes: one tile of ground polygons, no off-mesh connections.
bool checkNavTile(const unsigned char* data, size_t size, std::string& why);

}  // namespace engine
