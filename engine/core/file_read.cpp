/*
 * Checks and loads whole files under a size limit per kind, and words each refusal as a phrase
 * that follows the path. readRegularFile goes from the path's status to an open descriptor, checks
 * that descriptor again, then reads in chunks while watching the limit. Size limits and kind names
 * come from two switches over FileKind, which also feed the error text. No state is kept between
 * calls.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
// "" for a regular file.
const char* kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

std::string notAFile(mode_t mode) { return std::string("is ") + kindOf(mode) + ", not a file"; }

// "512 bytes", "1 MiB", "1.5 GiB".
std::string bytes(double n) {
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int u = 0;
    // Stops at the last unit, so u stays a valid index. The 64 MiB limit, 67108864, is divided
    // twice and ends as 64 with u = 2.
    while (n >= 1024 && u < 4) {
        n /= 1024;
        ++u;
    }
    char buf[32];
    if (u == 0 || n == double(long(n))) std::snprintf(buf, sizeof buf, "%ld %s", long(n), units[u]);
    else std::snprintf(buf, sizeof buf, "%.1f %s", n, units[u]);
    return buf;
}

std::string tooLarge(uint64_t size, FileKind kind) {
    return "is " + std::to_string(size) + " bytes, more than the " + bytes(double(fileSizeLimit(kind))) + " " +
           fileKindName(kind) + " may be";
}
}  // namespace

size_t fileSizeLimit(FileKind kind) {
    constexpr size_t MiB = size_t(1) << 20;
    switch (kind) {
        case FileKind::Preferences: return 1 * MiB;
        case FileKind::Scene: return 64 * MiB;
        case FileKind::Template: return 16 * MiB;
        case FileKind::DataFile: return 16 * MiB;
        case FileKind::Recording: return 256 * MiB;
        case FileKind::Sound: return 64 * MiB;
        case FileKind::Picture: return 32 * MiB;
        case FileKind::NavCache: return 64 * MiB;
        case FileKind::Darkening: return 64 * MiB;
    }
    // Reached only by a value outside the enumerators, which gets the smallest limit.
    return 1 * MiB;
}

const char* fileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Preferences: return "a preference file";
        case FileKind::Scene: return "a scene";
        case FileKind::Template: return "a template";
        case FileKind::DataFile: return "a data file";
        case FileKind::Recording: return "a recording";
        case FileKind::Sound: return "a sound";
        case FileKind::Picture: return "a picture";
        case FileKind::NavCache: return "a navigation cache";
        case FileKind::Darkening: return "a corner darkening bake";
    }
    return "a file";
}

// Any failure of stat, not just a missing path, also gives "", so an empty result does not prove
// that a file is there.
std::string nonRegularKind(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return "";
    return kindOf(st.st_mode);
}

// `out` is emptied first and again on failures during reading, so it holds data only on Ok.
// `error` is left untouched on Ok.
FileRead readRegularFile(const std::string& path, FileKind kind, std::string& out, std::string& error) {
    out.clear();
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a parent in the path is no folder, as in "a.txt/b", so nothing can
        // exist there either.
        if (errno == ENOENT || errno == ENOTDIR) {
            error = "does not exist";
            return FileRead::Missing;
        }
        error = std::string("cannot be read: ") + std::strerror(errno);
        return FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notAFile(st.st_mode);
        return FileRead::NotAFile;
    }
    // Non-blocking, so that a pipe swapped in after the check cannot block the open; the
    // descriptor is checked again before anything is read from it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return FileRead::Failed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = notAFile(st.st_mode);
        return FileRead::NotAFile;
    }
    const size_t limit = fileSizeLimit(kind);
    // The limit itself is allowed: a preference file of 1048576 bytes passes, one of 1048577 does
    // not.
    if (st.st_size < 0 || uint64_t(st.st_size) > limit) {
        ::close(fd);
        error = tooLarge(uint64_t(st.st_size), kind);
        return FileRead::TooLarge;
    }
    // The size only saves reallocations; the loop below reads until the end of the file, whatever
    // stat reported.
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
            // Checked after each append, so `out` passes the limit by at most one 64 KiB buffer.
            if (out.size() > limit) {  // it grew while being read
                ::close(fd);
                error = tooLarge(out.size(), kind) + " (it grew while it was read)";
                out.clear();
                // clear() alone may keep the large buffer allocated.
                out.shrink_to_fit();
                return FileRead::TooLarge;
            }
            continue;
        }
        if (n == 0) break;
        // A signal interrupted the read before any data came, so it is tried again.
        if (errno == EINTR) continue;
        // The message is built before close, which may change errno.
        error = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        out.clear();
        return FileRead::Failed;
    }
    ::close(fd);
    return FileRead::Ok;
}

}  // namespace engine
