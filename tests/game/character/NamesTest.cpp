/*
 * Checks the list that enemy names are drawn from, the label that shows a name with its flag, and
 * the names a whole level ends up with. Most list tests build a small list from a short text and
 * draw with seeded generators, so a failing draw can be repeated. Repeats are found by putting
 * names into a set, which drops duplicates. The tests of the label and of whole levels need a
 * running game, because they go through its scene, preferences and gameplay manager.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "CharacterFixture.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/NameController.h"
#include "game/character/NameGenerator.h"
#include "game/core/PlayerPreferences.h"
#include "game/enemies/Enemy.h"
#include "support/MainGame.h"
#include "support/TestGame.h"

using game::NameGenerator;

TEST(NameList, SplitsAtEveryLineFeedKeepingEmptyPiecesAndCarriageReturns) {
    // A text with n line feeds gives n + 1 names: two line feeds give three, and the empty text
    // gives one empty name.
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"Ann\nBob", {"Ann", "Bob"}},
        {"Ann\nBob\n", {"Ann", "Bob", ""}},
        {"Ann\r\nBob", {"Ann\r", "Bob"}},
        {"\n\nAnn", {"", "", "Ann"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NameGenerator(c.text).Names(), c.names);
    }
}

TEST(NameList, AnEmptyLastNameCanBeDrawn) {
    NameGenerator names("Ann\n");
    engine::RandomGenerator random(3);
    std::set<std::string> drawn;
    // With two names to choose from, 50 draws are plenty to meet both, and the fixed seed makes
    // the outcome the same on each run.
    for (int i = 0; i < 50; ++i) drawn.insert(names.GetRandomEnemyName(random));
    EXPECT_EQ(drawn, (std::set<std::string>{"Ann", ""}));
}

TEST(NameList, ReformattingByTheDrawnNumber) {
    // For 0, even positions become capitals and odd ones small letters. In "ZOË x" the x is
    // character 4 and turns into a capital; counted in bytes it would be at 5 and stay small. Of
    // the other numbers tried, 1 gives capitals, 2 and 5 keep the name, and 6 and 9 give small
    // letters.
    struct Case {
        int k;
        const char* name;
        const char* out;
    } cases[] = {
        {0, "mary jane", "MaRy jAnE"},  // alternates by position, spaces count
        {0, "ZOË x", "ZoË X"},          // by character, not by byte; only ASCII letters change
        {1, "Mary Jane", "MARY JANE"}, {2, "Mary Jane", "Mary Jane"}, {5, "mAry", "mAry"},
        {6, "Mary Jane", "mary jane"}, {9, "MARY", "mary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(NameGenerator::Reformat(c.name, c.k), c.out);
    }
}

TEST(NameList, DifferentNamesReformattedWithoutSpaces) {
    NameGenerator names("Night Owl\nPixel Fox\nAnn\nBob\nCyd");
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        engine::RandomGenerator random(seed);
        auto three = names.GetRandomEnemyNames(3, random);
        ASSERT_EQ(three.size(), 3u);
        // Names come back with their case changed at random, so they are compared in small
        // letters; otherwise "ANN" and "ann" would pass as two different names.
        std::set<std::string> lower;
        for (const std::string& n : three) {
            EXPECT_EQ(n.find(' '), std::string::npos) << n;
            std::string l;
            // tolower is undefined for negative values, which a plain char can hold, hence the
            // cast.
            for (char ch : n) l += char(std::tolower(static_cast<unsigned char>(ch)));
            lower.insert(l);
        }
        EXPECT_EQ(lower.size(), 3u) << "three different names";
        for (const std::string& l : lower)
            EXPECT_TRUE(l == "nightowl" || l == "pixelfox" || l == "ann" || l == "bob" || l == "cyd") << l;
    }
}

TEST(NameList, AskingForMoreDifferentNamesThanTheListHoldsIsAnArgumentError) {
    NameGenerator names("Ann\nBob\nAnn");  // two different names
    engine::RandomGenerator random(1);
    // The repeated "Ann" counts once, so two is the most that can be asked for, and zero is a
    // valid request.
    EXPECT_EQ(names.GetRandomEnemyNames(2, random).size(), 2u);
    EXPECT_EQ(names.GetRandomEnemyNames(0, random).size(), 0u);
    for (int count : {3, 10, -1}) {
        SCOPED_TRACE(count);
        // The exception is caught by hand because its text is checked too: it has to give the
        // number of different names, 2, and not the 3 lines of the list.
        try {
            names.GetRandomEnemyNames(count, random);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("holds 2"), std::string::npos) << e.what();
        }
    }
}

TEST(NameList, TheGamesNamesResource) {
    testing_support::TestGame g;
    const auto& names = NameGenerator::Instance().Names();
    EXPECT_GE(names.size(), 60u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "no repeats";
    for (const std::string& n : names) {
        EXPECT_FALSE(n.empty()) << "no empty line, and no line feed at the end";
        EXPECT_EQ(n.find('\r'), std::string::npos) << n;
        // size() counts bytes, so a name with letters outside ASCII has room for fewer than 16
        // characters.
        EXPECT_LE(n.size(), 16u) << n;
    }
}

class NameLabel : public ::testing::Test {
protected:
    // Has to be declared before the label, whose initialiser creates an object in this game's
    // scene.
    testing_support::TestGame g;
    game::NameController& label =
        g.Scene().CreateObject("NameController").AddComponent<game::NameController>();
};

TEST_F(NameLabel, ThePlayersNameIsSavedAsTypedAndOthersAreNot) {
    auto& prefs = game::PlayerPreferences::Instance();
    // The empty text comes last on purpose: the enemy's name below must leave the saved name
    // empty.
    for (const char* typed : {"A", "Al", "<b>Al</b>", ""}) {
        label.SetName(typed, true);
        EXPECT_EQ(label.charName, typed);
        EXPECT_EQ(prefs.GetPlayerName(), typed) << "every intermediate text is saved, markup and all";
    }
    label.SetName("Enemy", false);
    EXPECT_EQ(label.charName, "Enemy");
    EXPECT_EQ(prefs.GetPlayerName(), "");
}

// Flags come from the gameplay manager's flagIcons, loaded once with the game's templates.
TEST(NameLabelFlags, AreDrawnFromTheGameplayManagersFlags) {
    testing_support::TestGame g;
    auto& label = g.Scene().CreateObject("NameController");
    auto& flag = g.Scene().CreateObject("Flag", &label).AddComponent<engine::SpriteRenderer>();
    auto& names = label.AddComponent<game::NameController>();
    names.randomizeFlag = false;
    names.flagIcon = &flag;
    // There is no gameplay manager yet, so the call has to return without an error and leave the
    // sprite unset.
    EXPECT_NO_THROW(names.RandomizeFlag()) << "outside any level";
    EXPECT_FALSE(flag.sprite) << "no flags to draw from";

    game::GameplayManager& gameplay = chartest::GameplayTables(g);
    // Compared with the number of flag files in the resources, so a flag that fails to load is
    // noticed.
    EXPECT_EQ(gameplay.flagIcons.size(), g.Assets().List("Canvas/Flags", ".sprite.json").size());
    ASSERT_GE(gameplay.flagIcons.size(), 4u);
    // A copy of the handle, taken before the list is replaced. With one flag left, the random
    // choice has a single possible result that can be checked by its path.
    const engine::Res<engine::ui::Sprite> only = gameplay.flagIcons[3];
    gameplay.flagIcons = {only};
    for (int i = 0; i < 5; ++i) {
        names.RandomizeFlag();
        ASSERT_TRUE(flag.sprite);
        EXPECT_EQ(flag.sprite.Path(), only.Path());
    }
    names.SetName("Enemy", false);
    EXPECT_EQ(flag.sprite.Path(), only.Path());

    gameplay.flagIcons.clear();
    names.RandomizeFlag();
    EXPECT_EQ(flag.sprite.Path(), only.Path()) << "with no flags loaded the label keeps its picture";
}

TEST(NameList, ADrawAvoidsTakenNamesAndOtherwiseMatchesThePlainDraw) {
    NameGenerator names("Ann\nBob\nCyd\nDee");
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        // All three start from the same seed. The first two are kept in step so their positions
        // can be compared, while the third is used for the case where every name is taken and does
        // not disturb them.
        engine::RandomGenerator plain(seed), avoiding(seed), clashing(seed);
        EXPECT_EQ(names.GetRandomEnemyName(avoiding, {}), names.GetRandomEnemyName(plain)) << "nothing taken";
        EXPECT_EQ(names.GetRandomEnemyName(avoiding, {"Ann", "Cyd", "Dee"}), "Bob") << "the one free name";
        // Matches the second draw made by the avoiding generator. If avoiding taken names used
        // extra random numbers, the next Range of the two would differ.
        names.GetRandomEnemyName(plain);
        EXPECT_EQ(plain.Range(0, 1000), avoiding.Range(0, 1000)) << "one draw a name either way";
        const std::string any = names.GetRandomEnemyName(clashing, {"Ann", "Bob", "Cyd", "Dee"});
        EXPECT_FALSE(any.empty()) << "all taken: still a name";
    }
}

TEST(LevelNames, TheEnemiesOfALevelAllHaveDifferentNames) {
    for (int level : {12, 14, 19})
        for (uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            // The level is stored in the preferences by the callback, so the game starts with it
            // already set.
            testing_support::MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", level); }, seed);
            ASSERT_TRUE(m.WaitForMainMenu());
            std::set<std::string> seen;
            for (const engine::Ref<game::Enemy>& e : m.Gameplay().enemies) {
                ASSERT_TRUE(e);
                // insert reports false in second when the name is already in the set, which names
                // the repeated one in the failure.
                EXPECT_TRUE(seen.insert(e->enemyName).second) << "\"" << e->enemyName << "\" twice";
            }
            // A level with hardly any enemies would have no repeats anyway, so a minimum is asked
            // for.
            EXPECT_GE(seen.size(), 8u);
        }
}
