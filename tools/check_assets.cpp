// Loads every file of the resource store and reports each broken one with its file
// and JSON path. Exit code 0 when all load, 1 otherwise, 2 on a bad command line.
//
//   check_assets [--assets DIR]
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    app::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc) {
            options.assetsDir = argv[++i];
        } else {
            std::fprintf(stderr, "check_assets: unknown option '%s' (usage: check_assets [--assets DIR])\n",
                         a.c_str());
            return 2;
        }
    }
    engine::Log::SetLevel(engine::LogLevel::Warning);
    game::RegisterGameTypes();
    const auto root = app::ResolveAssets(options);
    int loaded = 0, broken = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string rel = std::filesystem::relative(e.path(), root).generic_string();
        if (rel.ends_with(".md")) continue;
        // A fresh store per file, so one broken file does not hide another.
        engine::Resources store(root);
        try {
            store.LoadAny(rel);
            ++loaded;
        } catch (const std::exception& ex) {
            std::printf("%s\n", ex.what());
            ++broken;
        }
    }
    std::printf("%d files loaded, %d broken\n", loaded, broken);
    return broken ? 1 : 0;
}
