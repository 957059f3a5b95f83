// The game on a disk that fills up while it plays: a small tmpfs of the test's own,
// mounted in a private mount namespace of this test process (the game, its child, sees
// it too; support/PrivateMounts.h). Where the machine allows no such namespace the tests
// skip and say so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/PrivateMounts.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;

// A small disk of the test's own (a private tmpfs) that the test can fill and free.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, size_t bytes) : at_(at), mount_(testing_support::PrivateMount::Tmpfs(at, bytes)) {}
    const std::string& Why() const { return mount_.Why(); }

    // Fills what is left of the disk with one file.
    void Fill() {
        const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::vector<char> block(64 * 1024, 'x');
        size_t chunk = block.size();
        while (chunk > 0)
            if (::write(fd, block.data(), chunk) < 0) chunk /= 2;  // the last few bytes too
        ::close(fd);
    }
    void Free() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    testing_support::PrivateMount mount_;
};

// The bot plays; the frame bound only keeps a game that never logs what a test waits for
// from playing on for good.
std::vector<std::string> Playing(const fs::path& data, const fs::path& state, int frames = 30000) {
    return {"--headless", "--autoplay", "--seed",     "1",           "--frames",    std::to_string(frames),
            "--log-level", "debug",     "--assets",   testing_support::AssetsDir().string(),
            "--data-dir",  data.string(), "--state-out", state.string()};
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// A whole number as the store file holds it (0 when absent).
int64_t Saved(const fs::path& data, const std::string& key) {
    const std::string v = testing_support::RawSqlite(data / "prefs.sqlite")
                              .Query("SELECT int_value FROM prefs WHERE key = ?1", {key});
    return v.empty() || v == "NULL" ? 0 : std::stoll(v);
}
int64_t SavedCoins(const fs::path& data) {
    return Saved(data, "coin");
}

// The disk fills while the bot plays: the coins it gains are kept, the player is told,
// and what was kept reaches the store as soon as there is room again, whether that room
// comes from the player (the disk freed) or from the sound cache giving way. A run that
// ends with the disk still full says so and exits 1.
TEST(FullDisk, SavesRefusedByAFullDiskAreKeptToldAndSavedWhenThereIsRoom) {
    struct Case {
        const char* name;
        size_t diskBytes;
        bool cacheFirst;  // a run before fills the sound cache
        bool freeDisk;    // the test frees its filler while the game runs
    };
    const Case cases[] = {
        {"space comes back", 4u << 20, false, true},
        {"the sound cache gives way", 20u << 20, true, false},
        {"full to the end", 4u << 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir("orbcast-full-disk");
        SmallDisk disk(dir.Path() / "disk", c.diskBytes);
        if (!disk.Why().empty()) GTEST_SKIP() << disk.Why();
        const fs::path data = dir.Path() / "disk" / "data";
        const fs::path state = dir.Path() / "state.json";
        if (c.cacheFirst) {
            // A run before renders the sounds into the cache.
            auto [code, output] = GameProcess::Run(Playing(data, state, 60));
            ASSERT_EQ(code, 0) << output;
            ASSERT_FALSE(fs::is_empty(data / "cache" / "sounds")) << "nothing in the cache to give way";
        }
        const int64_t winsBefore = c.cacheFirst ? Saved(data, "win_count") : 0;
        const int64_t levelBefore = c.cacheFirst ? std::max<int64_t>(1, Saved(data, "level")) : 1;
        GameProcess game(Playing(data, state));
        ASSERT_TRUE(game.WaitForLine("orbcast started")) << game.Output();
        disk.Fill();
        ASSERT_TRUE(game.WaitForLine("cannot save")) << game.Output();
        if (c.freeDisk) disk.Free();
        if (c.freeDisk || c.cacheFirst) {
            ASSERT_TRUE(game.WaitForLine("kept changes are saved now")) << game.Output();
            if (c.cacheFirst) {
                EXPECT_NE(game.Output().find("the sound cache gave way"), std::string::npos);
            }
        }
        // Played on to a won level, whose result is saved or kept like any coin.
        ASSERT_TRUE(game.WaitForLine("state: game WinStage")) << game.Output();
        game.Signal(SIGTERM);
        const int code = game.Wait();
        const nlohmann::json s = ReadJson(state);
        const int64_t coins = s["saved"].value("coin", int64_t(0));
        EXPECT_GT(coins, 0);
        if (c.freeDisk || c.cacheFirst) {
            EXPECT_EQ(code, 0) << game.Output();
            EXPECT_EQ(s["unsavedChanges"], 0);
            EXPECT_TRUE(s["saveWarning"].is_null()) << "the warning goes once all is saved";
            EXPECT_EQ(SavedCoins(data), coins) << "every coin reached the store";
            EXPECT_EQ(Saved(data, "win_count"), winsBefore + 1);
            EXPECT_EQ(Saved(data, "level"), levelBefore + 1);
        } else {
            EXPECT_EQ(code, 1) << game.Output();
            EXPECT_NE(game.Output().find("changes to the saved game not saved"), std::string::npos)
                << game.Output();
            EXPECT_GT(s["unsavedChanges"].get<int>(), 0);
            EXPECT_EQ(s["saveWarning"], "Can't save: the disk is full") << "the player is told on screen";
            EXPECT_LT(SavedCoins(data), coins);
            EXPECT_EQ(s["saved"]["win_count"], 1) << "the game played on";
        }
    }
}

}  // namespace
