/*
 * Keeps a bounded history of log lines in memory and prints those at or above a chosen level to
 * standard error. A line enters the history whether or not it is printed, so searches and captures
 * also see what the print settings hide. Writing, reading and settings share one state object,
 * built on first use.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace engine {
namespace {
struct LogState {
    std::deque<LogLine> lines;
    size_t textBytes = 0;  // of the lines kept
    uint64_t last = 0;
    LogLevel printLevel = LogLevel::Info;
    bool print = true;
    LogState() {
        // Read once, when the state is built; an unknown value leaves printing on at info level.
        if (const char* e = std::getenv("TD_LOG")) {
            if (!std::strcmp(e, "debug")) printLevel = LogLevel::Debug;
            else if (!std::strcmp(e, "warning")) printLevel = LogLevel::Warning;
            else if (!std::strcmp(e, "error")) printLevel = LogLevel::Error;
            else if (!std::strcmp(e, "off")) print = false;
        }
    }
};
LogState& state() {
    static LogState s;
    return s;
}
// The memory keeps the newest lines within both limits, so that a long run (a soak, a bot
// playing for hours) holds a bounded history however long its lines are.
constexpr size_t kKeepLines = 2000;
constexpr size_t kKeepBytes = 128 * 1024;
}  // namespace

const char* Log::levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    // Counting up before use makes the first number 1, so since(0) skips no kept line.
    s.lines.push_back(LogLine{++s.last, level, std::string(text)});
    s.textBytes += text.size();
    // The newest line stays even if it alone breaks the byte limit: a 200 KiB line pushes out the
    // others and is kept whole.
    while (s.lines.size() > 1 && (s.lines.size() > kKeepLines || s.textBytes > kKeepBytes)) {
        s.textBytes -= s.lines.front().text.size();
        s.lines.pop_front();
    }
    if (s.print && level >= s.printLevel) {
        // A string_view need not end in a null byte, so its length is passed as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
    }
}

std::vector<LogLine> Log::since(uint64_t since) {
    std::vector<LogLine> out;
    for (const LogLine& l : state().lines)
        if (l.number > since) out.push_back(l);
    return out;
}

uint64_t Log::lastNumber() { return state().last; }

bool Log::contains(std::string_view needle, uint64_t since) {
    for (const LogLine& l : state().lines)
        if (l.number > since && l.text.find(needle) != std::string::npos) return true;
    return false;
}

void Log::setPrintLevel(LogLevel level) { state().printLevel = level; }
void Log::setPrintEnabled(bool on) { state().print = on; }

std::string LogCapture::text() const {
    std::string out;
    for (const LogLine& l : lines()) {
        out += l.text;
        out += '\n';
    }
    return out;
}

}  // namespace engine
