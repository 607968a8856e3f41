/*
 * Loads a regular file into a string and words each refusal as a phrase that follows the path. The
 * path is checked with stat before the open and the descriptor with fstat after it, since the path
 * may name something else by then; both checks take their wording from the file type. The output
 * string holds data only when the result is Ok.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
}  // namespace

// A failed stat also gives "", whatever the cause, so an empty result does not prove that a
// readable file is there.
std::string nonRegularKind(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return "";
    return kindOf(st.st_mode);
}

FileRead readRegularFile(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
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
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        // The message is built before the close, which may itself change errno.
        error = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        // Drops what earlier rounds appended, so the caller is not handed a partial file.
        out.clear();
        return FileRead::Failed;
    }
    ::close(fd);
    return FileRead::Ok;
}

}  // namespace engine
