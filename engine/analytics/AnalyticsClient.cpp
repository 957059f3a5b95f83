/*
 * Keeps one process-wide flag and directory, and appends a single JSON line at the first
 * Initialize; Configure has to come before it, since a directory set later gets no record for that
 * run.
 */
#include "engine/analytics/AnalyticsClient.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::filesystem::path g_dir;
bool g_initialized = false;
}  // namespace

void AnalyticsClient::Configure(std::filesystem::path dataDirectory) { g_dir = std::move(dataDirectory); }

bool AnalyticsClient::Initialized() { return g_initialized; }

void AnalyticsClient::Reset() { g_initialized = false; }

std::filesystem::path AnalyticsClient::RecordFile() { return g_dir.empty() ? g_dir : g_dir / "analytics.jsonl"; }

bool AnalyticsClient::Initialize() {
    if (g_initialized) return false;
    // Set before the file is tried, so an empty directory or a failed open still counts as
    // initialised and is not retried until Reset.
    g_initialized = true;
    if (g_dir.empty()) return true;
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    std::ofstream out(RecordFile(), std::ios::app);
    if (!out) {
        Log::Warning("analytics: cannot write {}", RecordFile().string());
        return true;
    }
    out << "{\"event\": \"session_start\", \"time\": \"" << stamp << "\"}\n";
    return true;
}

}  // namespace engine
