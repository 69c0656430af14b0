// The engine's log: three levels, plain text messages, written to standard error.
// A test installs a LogCapture to read what was logged instead.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces where entries go; an empty sink restores standard error. Thread-safe.
    using Sink = std::function<void(const LogEntry&)>;
    static void SetSink(Sink sink);
    // Entries below this level are dropped (default: Info, so nothing is dropped).
    static void SetMinimumLevel(LogLevel level);
};

// Collects every entry logged while it lives; restores the previous sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when some entry of the level contains `text`.
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
    Log::Sink previous;
};

}  // namespace engine
