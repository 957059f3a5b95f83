#pragma once
// Collects log lines while alive, and keeps them off stderr unless ORB_TEST_LOG is set.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace testing_support {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    // Lines that contain `needle`.
    int Count(std::string_view needle) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    int CountAtLeast(engine::LogLevel level) const;
    void Clear() { lines_.clear(); }
    std::string All() const;

private:
    int sink_ = 0;
    std::vector<Line> lines_;
};

}  // namespace testing_support
