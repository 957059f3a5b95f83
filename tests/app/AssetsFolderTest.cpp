// Which resource folder the game reads, by where its program lives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameApp.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetsFolder, AnInstalledGameReadsTheFolderBesideItAndTheFlagWins) {
    testing_support::TempDir root("orbcast-installed");
    const fs::path self = root.Path() / "usr" / "games" / "orbcast";
    fs::create_directories(self.parent_path());
    std::ofstream(self) << "";
    const fs::path installed = root.Path() / "usr" / "share" / "games" / "orbcast";

    app::Options none;
    // Nothing installed beside it: a build-folder game falls back to the source tree's
    // resources (the suite runs in the build folder, which has no ./assets).
    EXPECT_EQ(app::ResolveAssets(none, self), fs::path(ORB_SOURCE_DIR) / "assets");

    fs::create_directories(installed / "Scenes");
    EXPECT_EQ(app::ResolveAssets(none, self), installed.lexically_normal());

    app::Options told;
    told.assetsDir = "/elsewhere/assets";
    EXPECT_EQ(app::ResolveAssets(told, self), fs::path("/elsewhere/assets"));
}

}  // namespace
