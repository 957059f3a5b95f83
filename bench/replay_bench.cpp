// What playing a long replay costs: the memory its reading takes beyond what the program
// held before (a replay is read a line at a time, so this stays about one line however
// long the file), and the time of the check of the whole file before its first frame.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "BenchUtil.h"
#include "app/InputRecording.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv, {"replay_read_peak_growth_kb", "replay_check_ms_per_mib"});
    engine::Log::SetStderr(false);
    bench::TempDir dir;
    const fs::path file = dir.path / "long.replay";
    // Frames of 16 finger moves each, written a line at a time, to just under the
    // replay size limit (a few MiB in the quick run).
    const uint64_t bytes = bench::Pick<uint64_t>(app::MAX_REPLAY_BYTES - (1u << 20), 4u << 20);
    int64_t frames = 0;
    {
        std::ofstream out(file, std::ios::binary);
        out << "{\"format\": \"orbcast-replay\", \"version\": 2, \"seed\": 1, \"screen\": [720, 1280]}\n";
        app::RecordedFrame frame;
        frame.seconds = 1.0f / 60.0f;
        for (int i = 0; i < 16; ++i)
            frame.events.push_back(engine::InputEvent::Pointer(engine::InputEvent::Kind::PointerMove,
                                                               {float(100 + i), float(600 - i)}));
        const std::string line = app::FrameLine(frame) + "\n";
        for (uint64_t written = 0; written + line.size() < bytes; written += line.size(), ++frames)
            out << line;
    }
    const long before = bench::PeakResidentKb();
    const auto start = std::chrono::steady_clock::now();
    app::ReplayReader reader;
    if (engine::Result<void> opened = reader.Open(file); !opened) throw std::runtime_error(opened.Text());
    const double checkMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (reader.FrameCount() != frames) throw std::runtime_error("the replay lost frames");
    app::RecordedFrame frame;
    int64_t read = 0;
    while (read < reader.FrameCount() && reader.Next(frame)) ++read;
    if (read != frames) throw std::runtime_error("the replay gave another number of frames");
    const double mib = double(fs::file_size(file)) / double(1u << 20);
    bench::Result("replay_read_peak_growth_kb", double(bench::PeakResidentKb() - before), "KiB");
    bench::Result("replay_check_ms_per_mib", checkMs / mib, "ms");
    return run.Finish();
}
