#pragma once
// The engine log: levelled lines to stderr, and to any sink a test or tool adds.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Format.h"

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// Parses "debug", "info", "warning" (or "warn"), "error", "off". Returns false on anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);
const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Lines below this level are dropped before reaching stderr; sinks see every line.
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Silences stderr (sinks still receive lines). Tests use it to keep output readable.
    static void SetStderr(bool on);

    static void Write(LogLevel level, std::string_view message);
    template <class... A>
    static void Debug(std::string_view p, const A&... a) {
        Write(LogLevel::Debug, Format(p, a...));
    }
    template <class... A>
    static void Info(std::string_view p, const A&... a) {
        Write(LogLevel::Info, Format(p, a...));
    }
    template <class... A>
    static void Warning(std::string_view p, const A&... a) {
        Write(LogLevel::Warning, Format(p, a...));
    }
    template <class... A>
    static void Error(std::string_view p, const A&... a) {
        Write(LogLevel::Error, Format(p, a...));
    }

    // Error lines written since the process started (whatever the level shown).
    static uint64_t ErrorCount();
    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace engine
