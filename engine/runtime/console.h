#pragma once
// The automation console: one JSON object per line in, one JSON answer per line out.
// Subsystems add their own commands with registerConsoleCommand, in their own .cpp files.
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/core/world.h"
#include "engine/data/json_access.h"

namespace engine {

// A command handler reads the request and fills `answer` with its fields ("ok" is added by the
// console). Return false with `error` set to fail the command; the session goes on.
using ConsoleCommand = std::function<bool(World& w, const Json& request, Json& answer, std::string& error)>;
void registerConsoleCommand(const std::string& name, ConsoleCommand fn);

class Console {
public:
    explicit Console(World& w);
    // Handles one line; returns the answer line (without newline).
    std::string handleLine(const std::string& line);
    // Reads lines until end of input or `quit`; returns the exit status.
    int run(std::istream& in, std::ostream& out);
    bool quitRequested() const;

private:
    World& world_;
    bool quit_ = false;
};

}  // namespace engine
