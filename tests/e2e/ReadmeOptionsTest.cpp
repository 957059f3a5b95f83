// The README's examples hold: the command-line block is what `orbcast --help` prints,
// line for line, and the level example loads as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/GameTypes.h"
#include "game/core/Rotate.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

// Each search starts from the offset the one before it found, so each must succeed before the next
// runs: an offset of npos would make the later arithmetic meaningless.
TEST(Readme, TheCommandLineBlockIsTheHelpText) {
    const std::filesystem::path readme = std::filesystem::path(ORB_SOURCE_DIR) / "README.md";
    std::ifstream in(readme);
    ASSERT_TRUE(in) << "cannot read " << readme;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();

    // The first ``` block after the "## Command line" heading.
    const size_t heading = all.find("\n## Command line\n");
    ASSERT_NE(heading, std::string::npos) << readme << " has no \"## Command line\" section";
    // The bare fence is matched with both its newlines, so a fence that names a language, such as
    // ```json, is passed over.
    const size_t open = all.find("\n```\n", heading);
    ASSERT_NE(open, std::string::npos) << "no ``` block under \"## Command line\"";
    // The five characters of "\n```\n" are skipped, leaving `body` on the block's first character.
    const size_t body = open + 5;
    // Starting one back, on the newline that ends the opening fence, lets an empty block find its
    // closing fence at once.
    const size_t close = all.find("\n```\n", body - 1);
    ASSERT_NE(close, std::string::npos) << "the ``` block under \"## Command line\" is not closed";
    // The + 1 keeps the newline of the block's last line, so the help text has to end in one as
    // well.
    const std::string block = all.substr(body, close + 1 - body);

    EXPECT_EQ(block, app::HelpText()) << "paste the output of orbcast --help into the block";
}

// The README's level example loads as written, its override reaching the coin's spinner.
TEST(Readme, TheLevelExampleLoadsAndItsOverrideApplies) {
    namespace fs = std::filesystem;
    // If the README cannot be read, `all` stays empty and the search for the example fails the
    // test.
    std::ifstream in(fs::path(ORB_SOURCE_DIR) / "README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t open = all.find("```json\n{ \"name\": \"Level3\"");
    ASSERT_NE(open, std::string::npos) << "the README's level example is gone";
    // "```json\n" is eight characters, so `body` lands on the opening brace.
    const size_t body = open + 8;
    const std::string example = all.substr(body, all.find("\n```", body) - body);

    testing_support::TempDir dir("orbcast-readme");
    // The example is written into a copy of the assets, which leaves the real folder untouched and
    // keeps the other assets loadable beside it.
    fs::copy(testing_support::AssetsDir(), dir.Path(), fs::copy_options::recursive);
    dir.Write("Prefabs/ReadmeExample.prefab.json", example);
    game::RegisterGameTypes();
    engine::Resources store(dir.Path());
    auto level = store.Load<engine::Template>("Prefabs/ReadmeExample");
    engine::Scene scene;
    scene.SetAssets(&store);
    engine::SceneObject& root = scene.Instantiate(*level);
    std::vector<float> speeds;
    for (game::Rotate* spin : root.GetComponentsInChildren<game::Rotate>()) speeds.push_back(spin->speed);
    // Count and order are compared too: a missing or extra spinner fails as a wrong speed does.
    // Both values are exact in a float.
    EXPECT_EQ(speeds, (std::vector<float>{1.0f, 2.0f}));
}
