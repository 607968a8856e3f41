#pragma once
// The automation console: one JSON object per line in, one JSON answer per line out
// (the protocol is written up in the project's console document).
//
// A request names its command in "cmd" ("command" is accepted too):
//   {"cmd": "step", "frames": 10}   ->   {"ok": true, "frame": 10, "time": 0.1667}
// An "id" in the request is copied into the answer. Every answer carries "ok"; a failed one
// carries "error" instead of the command's fields. Blank lines are skipped without an answer.
// Any other bad line (not JSON, unknown command, missing or mistyped field, no such object,
// component, field or method) gets {"ok": false, "error": "..."} and the session goes on.
//
// Built-in commands: scene, load, step, objects, find, get, set, call, fields, prefs,
// prefs_set, prefs_delete, log, help (lists every command), quit. A scene name is checked so
// that console input never reaches outside the data folder. Subsystems add their own commands
// with registerConsoleCommand, in their own .cpp files, before the console runs.
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/core/world.h"
#include "engine/data/json_access.h"

namespace engine {

// One command's call: it reads the request and fills `answer` with its fields ("ok" is added
// by the console). Return false with `error` set to fail the command; the session goes on.
// `frameTime` is the console's (seconds per stepped frame); setting `quit` ends the session
// after the answer.
struct ConsoleCall {
    World& world;
    const Json& request;
    Json& answer;
    std::string& error;
    float frameTime;
    bool quit = false;
};
using ConsoleCommand = std::function<bool(ConsoleCall& call)>;
// The short form, for commands that need only the world and the request.
using SimpleConsoleCommand = std::function<bool(World& w, const Json& request, Json& answer, std::string& error)>;
// Adds or replaces a command. Built-in commands never replace a registered one.
void registerConsoleCommand(const std::string& name, ConsoleCommand fn);
void registerConsoleCommand(const std::string& name, SimpleConsoleCommand fn);

class Console {
public:
    explicit Console(World& w);
    // Seconds the world advances per stepped frame (default 1/60).
    void setFrameTime(float seconds) { frameTime_ = seconds; }
    float frameTime() const { return frameTime_; }

    // Handles one line; returns the answer line (without newline), or "" for a blank line.
    std::string handleLine(const std::string& line);
    // Reads lines until end of input, `quit`, or the game asking to quit; writes each answer
    // and flushes it. Returns the exit status (the game's quit code, else 0).
    int run(std::istream& in, std::ostream& out);
    bool quitRequested() const;

private:
    World& world_;
    float frameTime_ = 1.f / 60.f;
    bool quit_ = false;
};

}  // namespace engine
