#pragma once
// The debug log: levelled lines to standard error, and kept in memory with line numbers so
// that tests and the console can read them back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    uint64_t number;  // 1-based, increasing for the life of the process
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void write(LogLevel level, std::string_view text);
    static void debug(std::string_view t) { write(LogLevel::Debug, t); }
    static void info(std::string_view t) { write(LogLevel::Info, t); }
    static void warning(std::string_view t) { write(LogLevel::Warning, t); }
    static void error(std::string_view t) { write(LogLevel::Error, t); }

    // Lines with number > since (the memory keeps the newest 2,000, at most 128 KiB of text).
    static std::vector<LogLine> since(uint64_t since);
    static uint64_t lastNumber();
    // True if any kept line after `since` contains `needle`.
    static bool contains(std::string_view needle, uint64_t since = 0);
    // Lines below this level are kept in memory but not printed (default Info; TD_LOG=debug).
    static void setPrintLevel(LogLevel level);
    static void setPrintEnabled(bool on);
    static const char* levelName(LogLevel l);
};

// Marks the log position at construction; `lines()` and `contains()` see only newer lines.
class LogCapture {
public:
    LogCapture() : start_(Log::lastNumber()) {}
    std::vector<LogLine> lines() const { return Log::since(start_); }
    bool contains(std::string_view needle) const { return Log::contains(needle, start_); }
    std::string text() const;

private:
    uint64_t start_;
};

}  // namespace engine
