#pragma once
// Reading a whole file that comes from outside (data, preferences, caches, recordings). Only
// regular files are read: a folder, named pipe, device or socket at the path is refused without
// reading from it, so a pipe cannot stall the start and a device cannot feed endless bytes. Each
// kind of file has a size limit, far above anything the game ships or writes: a larger file is
// refused before a byte of it is read, so a damaged or hostile one costs neither the memory nor
// the minutes of a start.
#include <cstddef>
#include <string>

namespace engine {

enum class FileKind {
    Preferences,  // 1 MiB: the game writes a few hundred bytes
    Scene,        // 64 MiB: the town is 0.7 MiB
    Template,     // 16 MiB: the largest is 26 KiB
    DataFile,     // 16 MiB: materials, animation clips, the weapon catalogue
    Recording,    // 256 MiB: a mission is about 100 KiB
    Sound,        // 64 MiB: the longest music loop is 0.9 MiB
    Picture,      // 32 MiB: the largest texture is 70 KiB
    NavCache,     // 64 MiB: the town's bake is 180 KiB
    Darkening,    // 64 MiB: the town's corner darkening bake is 0.6 MiB
};
size_t fileSizeLimit(FileKind kind);
// "a preference file", "a scene", ...
const char* fileKindName(FileKind kind);

enum class FileRead {
    Ok,
    Missing,   // nothing at the path
    NotAFile,  // a folder, pipe, device or socket; `error` says which
    TooLarge,  // larger than its kind's limit; `error` says how large and the limit
    Failed,    // it could not be opened or read; `error` says why
};

// Reads the file (symlinks followed) into `out`; on anything but Ok, `error` is a phrase to
// follow the path, e.g. "is a folder, not a file" or "is 2147483648 bytes, more than the 1 MiB
// a preference file may be".
FileRead readRegularFile(const std::string& path, FileKind kind, std::string& out, std::string& error);
// What kind of thing is at `path` when it is no regular file ("a folder", "a named pipe", ...),
// "" for a regular file or nothing.
std::string nonRegularKind(const std::string& path);

}  // namespace engine
