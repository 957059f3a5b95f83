/*
 * Registers a sink that copies each log line into lines_, which the counting and joining methods
 * read.
 */
#include "support/LogCapture.h"

#include <cstdlib>

namespace testing_support {

LogCapture::LogCapture() {
    // The sink holds `this`, so it must be removed before the object goes.
    sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
    engine::Log::SetStderr(std::getenv("ORB_TEST_LOG") != nullptr);
}

LogCapture::~LogCapture() {
    engine::Log::RemoveSink(sink_);
    engine::Log::SetStderr(true);
}

int LogCapture::Count(std::string_view needle) const {
    int n = 0;
    // A line counts once, however often `needle` occurs in it.
    for (const auto& l : lines_) n += l.text.find(needle) != std::string::npos ? 1 : 0;
    return n;
}

int LogCapture::CountAtLeast(engine::LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level >= level ? 1 : 0;
    return n;
}

std::string LogCapture::All() const {
    std::string out;
    for (const auto& l : lines_) out += l.text + "\n";
    return out;
}

}  // namespace testing_support
