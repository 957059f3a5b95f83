// Renders every synthesised sound of the resource store to its own WAV file for
// listening, and prints its length and levels.
//
//   render_sounds [--assets DIR] [--out DIR] [NAME...]
//
// NAME filters by resource path (any part of it, e.g. "Jump" or "Audio/Music").
// Writes OUT/<resource path>.wav (default OUT: ./sounds). Exits 1 when a sound peaks
// above -1 dBFS or fails to load.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "game/GameTypes.h"

namespace {

double Db(double level) {
    return level > 0 ? 20.0 * std::log10(level) : -120.0;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    std::filesystem::path out = "sounds";
    std::vector<std::string> filters;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--assets" || a == "--out") && i + 1 < argc) {
            if (a == "--assets")
                options.assetsDir = argv[++i];
            else
                out = argv[++i];
        } else if (a == "--help" || a.rfind("--", 0) == 0) {
            std::fprintf(a == "--help" ? stdout : stderr,
                         "usage: render_sounds [--assets DIR] [--out DIR] [NAME...]\n");
            return a == "--help" ? 0 : 2;
        } else {
            filters.push_back(a);
        }
    }
    game::RegisterGameTypes();
    engine::Resources store(app::ResolveAssets(options));
    std::vector<std::string> paths;
    for (const char* suffix : {".sfx.json", ".music.json"})
        for (auto& p : store.ListRecursive("", suffix)) paths.push_back(p);
    int failures = 0, written = 0;
    std::printf("%-34s %8s %9s %9s %8s\n", "sound", "seconds", "peak dB", "rms dB", "ms");
    for (const auto& path : paths) {
        bool wanted = filters.empty();
        for (const auto& f : filters) wanted |= path.find(f) != std::string::npos;
        if (!wanted) continue;
        auto t0 = std::chrono::steady_clock::now();
        engine::Res<engine::AudioClip> clip;
        try {
            clip = engine::LoadAudioClip(store, path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
            continue;
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        double sum = 0;
        for (int16_t s : clip->Samples()) sum += double(s) * s;
        double rms = clip->Samples().empty() ? 0 : std::sqrt(sum / double(clip->Samples().size())) / 32768.0;
        double peak = clip->Peak() / 32768.0;
        bool tooLoud = Db(peak) > -1.0 + 1e-6;
        std::printf("%-34s %8.3f %9.2f %9.2f %8.1f%s\n", path.c_str(), clip->Duration(), Db(peak), Db(rms),
                    ms, tooLoud ? "  PEAKS ABOVE -1 dBFS" : "");
        failures += tooLoud;
        std::filesystem::path file = out / (path + ".wav");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << clip->ToWav();
        ++written;
    }
    std::printf("%d sounds written to %s\n", written, out.string().c_str());
    return failures ? 1 : 0;
}
