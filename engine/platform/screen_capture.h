#pragma once
// Screen capture to a PNG file. The renderer registers the function that writes the pixels
// (after the frame has been drawn); until one is registered a capture request fails with one
// log line. A relative file name is placed in the application's persistent data folder
// (AppPaths), which is created when missing; names with ".." are refused.
#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
public:
    // Writes (or queues the writing of) the current frame to `file`, an absolute path. Returns
    // false with `error` set when it cannot.
    using Backend = std::function<bool(const std::string& file, std::string& error)>;
    static void setBackend(Backend fn);  // an empty function removes it
    static bool hasBackend();

    // The file the capture of `name` goes to ("" when refused).
    static std::string resolve(const std::string& name);
    // Requests a capture. False (logged) when refused or no backend is registered.
    static bool capture(const std::string& name);
};

}  // namespace engine
