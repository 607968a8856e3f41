#pragma once
// Reading a whole file that comes from outside (data, preferences, caches). Only regular files
// are read: a folder, named pipe, device or socket at the path is refused without reading from
// it, so a pipe cannot stall the start and a device cannot feed endless bytes.
#include <string>

namespace engine {

enum class FileRead {
    Ok,
    Missing,     // nothing at the path
    NotAFile,    // a folder, pipe, device or socket; `error` says which
    Failed,      // it could not be opened or read; `error` says why
};

// Reads the file (symlinks followed) into `out`; on anything but Ok, `error` is a phrase to
// follow the path, e.g. "is a folder, not a file".
FileRead readRegularFile(const std::string& path, std::string& out, std::string& error);
// What kind of thing is at `path` when it is no regular file ("a folder", "a named pipe", ...),
// "" for a regular file or nothing.
std::string nonRegularKind(const std::string& path);

}  // namespace engine
