// The same seed, scene and input play the same game: two runs of the game program, each
// in its own process with its own data folder, end in the same state, world hash
// included. Separate processes place memory differently, so iteration in address order,
// a field never set or a read of the wall clock shows up as a difference.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/WorldHash.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

extern char** environ;

namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game program started with `args`, its output going to `log`.
pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& log) {
    const std::string game = std::string(ORB_BINARY_DIR) + "/orbcast";
    std::vector<char*> argv{const_cast<char*>(game.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit code of `pid`, or -1 when it did not exit by itself.
int WaitForGame(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Row {
    const char* name;  // also the folder of its runs
    const char* scene;
    const char* replay;  // under tests/replays; nullptr: no input at all
    int64_t frames;      // -1: the replay's own length
    bool autoplay = false;
};

}  // namespace

TEST(Determinism, TwoProcessesGivenTheSameSceneInputAndFramesEndInTheSameState) {
    const std::string game = std::string(ORB_BINARY_DIR) + "/orbcast";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    const std::filesystem::path replays = testing_support::AssetsDir().parent_path() / "tests" / "replays";
    // The recording starts level 1 at frame 217, wins it at 452 and goes on for the next one.
    const Row rows[] = {
        {"menu-idle", "Scenes/Main", nullptr, 1200},
        {"level1-replay", "Scenes/Main", "level1-finish.replay", -1},
        {"level1-mid-run", "Scenes/Main", "level1-finish.replay", 350},
        {"level1-success-screen", "Scenes/Main", "level1-finish.replay", 600},
        {"level1-then-idle", "Scenes/Main", "level1-finish.replay", 1800},
        {"interface-scene", "Scenes/UITest", nullptr, 300},
        // The bot: two levels with their casts, throws and end-level screens.
        {"autoplay", "Scenes/Main", nullptr, 2400, true},
    };
    testing_support::TempDir dir("orbcast-determinism");
    std::set<std::string> hashes;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pid_t pids[2];
        std::filesystem::path runs[2];
        for (int i = 0; i < 2; ++i) {
            runs[i] = dir.Path() / row.name / std::to_string(i + 1);
            std::filesystem::create_directories(runs[i]);
            std::vector<std::string> args = {"--headless",
                                             "--scene",
                                             row.scene,
                                             "--assets",
                                             testing_support::AssetsDir().string(),
                                             "--data-dir",
                                             (runs[i] / "data").string(),
                                             "--state-out",
                                             (runs[i] / "state.json").string()};
            if (row.replay) args.insert(args.end(), {"--replay", (replays / row.replay).string()});
            if (row.frames >= 0) args.insert(args.end(), {"--frames", std::to_string(row.frames)});
            if (row.autoplay) args.push_back("--autoplay");
            pids[i] = StartGame(args, runs[i] / "log.txt");
        }
        nlohmann::json states[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_GT(pids[i], 0) << "cannot start " << game;
            ASSERT_EQ(WaitForGame(pids[i]), 0) << FileText(runs[i] / "log.txt");
            std::ifstream in(runs[i] / "state.json");
            states[i] = nlohmann::json::parse(in, nullptr, false);
            ASSERT_TRUE(states[i].is_object()) << FileText(runs[i] / "log.txt");
        }
        ASSERT_TRUE(states[0]["worldHash"].is_string());
        EXPECT_EQ(states[0]["worldHash"].get<std::string>().size(), 16u);
        EXPECT_EQ(states[0], states[1])
            << "the runs differ in " << nlohmann::json::diff(states[0], states[1]);
        hashes.insert(states[0]["worldHash"].get<std::string>());
    }
    // Each row's world is its own: a hash that reads little would give some the same.
    EXPECT_EQ(hashes.size(), std::size(rows));
}

// What the hash reads: a change to any of it changes the hash; two worlds built alike
// hash alike.
TEST(Determinism, TheWorldHashReadsNamesPositionsBodiesAndCreationOrder) {
    // FNV-1a 64 as published (the empty input, "a", "foobar").
    for (const auto& [text, expected] : {std::pair<const char*, uint64_t>{"", 0xcbf29ce484222325ull},
                                         {"a", 0xaf63dc4c8601ec8cull},
                                         {"foobar", 0x85944171f73967e8ull}}) {
        app::Fnv1a64 h;
        h.Bytes(text);
        EXPECT_EQ(h.Value(), expected) << '"' << text << '"';
    }
    EXPECT_EQ(app::HashText(0x00ab0000000000cdull), "00ab0000000000cd");

    enum class Change { None, Name, Position, BodyVelocity, BodyAngularVelocity, Order, Destroyed };
    auto build = [](engine::Scene& scene, Change change) {
        const bool swap = change == Change::Order;
        engine::SceneObject& a = scene.CreateObject(swap ? "Ball" : "Anchor");
        engine::SceneObject& b = scene.CreateObject(swap ? "Anchor" : "Ball");
        engine::SceneObject& anchor = swap ? b : a;
        engine::SceneObject& ball = swap ? a : b;
        if (change == Change::Name) anchor.SetName("Anchor2");
        anchor.Node().SetPosition({1.0f, 2.0f, 3.0f});
        if (change == Change::Position) anchor.Node().SetPosition({1.0f, std::nextafter(2.0f, 3.0f), 3.0f});
        ball.Node().SetPosition({0.0f, 5.0f, 0.0f});
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
        auto& body = ball.AddComponent<engine::Rigidbody>();
        body.SetUseGravity(false);
        body.SetVelocity({1.0f, 0.0f, 0.0f});
        if (change == Change::BodyVelocity) body.SetVelocity({1.0f, 0.0f, 0.001f});
        if (change == Change::BodyAngularVelocity) body.SetAngularVelocity({0.0f, 0.001f, 0.0f});
        if (change == Change::Destroyed) scene.Destroy(scene.CreateObject("Gone"));
        scene.Frame(1.0f / 60.0f);
    };
    engine::Scene reference;
    build(reference, Change::None);
    const uint64_t expected = app::WorldHash(reference);
    struct Case {
        const char* name;
        Change change;
        bool same;
    };
    const Case cases[] = {
        {"built alike", Change::None, true},
        {"an object destroyed before the frame ended", Change::Destroyed, true},
        {"another name", Change::Name, false},
        {"a position one step of a float away", Change::Position, false},
        {"another body velocity", Change::BodyVelocity, false},
        {"another body spin", Change::BodyAngularVelocity, false},
        {"the same objects created in the other order", Change::Order, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene;
        build(scene, c.change);
        EXPECT_EQ(app::WorldHash(scene) == expected, c.same);
    }
}
