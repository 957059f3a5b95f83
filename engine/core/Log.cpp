/*
 * Keeps level, stderr switch, error count and sinks in one shared state behind the static Log
 * methods. Write counts errors first, then filters for stderr, then passes the line to the sinks,
 * so neither the level nor the stderr switch changes the count or what sinks receive.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct LogState {
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    int nextId = 1;
    uint64_t errors = 0;
    std::vector<std::pair<int, Log::Sink>> sinks;
};
LogState& State() {
    // Built on first use, so a log call from another file's static initializer finds it ready.
    static LogState state;
    return state;
}
}  // namespace

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    struct Name {
        std::string_view name;
        LogLevel level;
    };
    static constexpr Name names[] = {{"debug", LogLevel::Debug},     {"info", LogLevel::Info},
                                     {"warning", LogLevel::Warning}, {"warn", LogLevel::Warning},
                                     {"error", LogLevel::Error},     {"off", LogLevel::Off}};
    for (const auto& n : names) {
        if (n.name == text) {
            out = n.level;
            return true;
        }
    }
    return false;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "?";
}

void Log::SetLevel(LogLevel level) {
    State().level = level;
}
LogLevel Log::Level() {
    return State().level;
}
void Log::SetStderr(bool on) {
    State().toStderr = on;
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (level == LogLevel::Error) ++s.errors;
    // Off is the highest value and would pass any threshold, so it is excluded by name.
    if (s.toStderr && level >= s.level && level != LogLevel::Off) {
        // The precision bounds the print, since a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(message.size()), message.data());
    }
    // Sinks may add or remove sinks while being told; walk a copy.
    if (!s.sinks.empty()) {
        // A sink removed during this call can still get this line; one added during it does not.
        auto sinks = s.sinks;
        for (auto& [id, sink] : sinks) sink(level, message);
    }
}

uint64_t Log::ErrorCount() {
    return State().errors;
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

}  // namespace engine
