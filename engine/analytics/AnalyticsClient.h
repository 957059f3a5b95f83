#pragma once
// The analytics client: local only. Initialised once per run, it appends the session
// start to "analytics.jsonl" in the data directory. It sends nothing anywhere.
#include <filesystem>
#include <string>

namespace engine {

class AnalyticsClient {
public:
    AnalyticsClient() = delete;
    // Where records go; set by the platform before the game starts. Empty: nowhere.
    static void Configure(std::filesystem::path dataDirectory);
    // One call per run; later calls do nothing. Returns whether this call initialised.
    static bool Initialize();
    static bool Initialized();
    // Forgets the initialisation (a new run in the same process: tests).
    static void Reset();
    static std::filesystem::path RecordFile();
};

}  // namespace engine
