#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Template.h"
#include "game/audio/AudioManager.h"
#include "game/core/RootManager.h"
#include "support/AudioMeasure.h"
#include "support/Succeeded.h"
#include "support/TestGame.h"

using testing_support::TestGame;

namespace {

// Every name the game asks the manager for.
const char* const EFFECTS[] = {"Footsteps", "JumpPlayer",  "Effort",      "KirbyStart", "KirbyEnd",
                               "JumpShout", "GroundHit",   "GetHitEnemy", "Death",      "LevelSuccess",
                               "LevelFail", "CoinCollect", "DrumRoll",    "GoingUp",    "FillComplete",
                               "Bip",       "GreenWin",    "Button",      "Error",      "ShopBought",
                               "KnockOut",  "PlayerHurt"};

// A level of 1 is 0 dB and 0.5 is about -6 dB. The lower limit turns silence into -180 dB instead
// of the logarithm of zero.
double Db(double level) {
    return 20.0 * std::log10(std::max(level, 1e-9));
}

}  // namespace

// The sound set as shipped: every sound peaks at -1 dBFS or below, starts and ends
// silent (or, for loops, runs on across the loop point without a jump), and no two
// sounds are the same.
TEST(SoundSet, LevelsCleanEndsAndSeamlessLoops) {
    TestGame game;
    std::vector<std::string> paths;
    for (const char* suffix : {".sfx.json", ".music.json", ".wav"})
        for (auto& p : game.Assets().ListRecursive("Audio", suffix)) paths.push_back(p);
    // Expects at least 20 + 3 = 23 sounds. Without this, an empty listing would pass, as the loop
    // below would check nothing.
    ASSERT_GE(paths.size(), std::size(EFFECTS) + 3);
    std::set<std::vector<int16_t>> seen;
    for (const auto& path : paths) {
        auto clip = engine::LoadAudioClip(game.Assets(), path);
        const auto& s = clip->Samples();
        ASSERT_FALSE(s.empty()) << path;
        // On the 16-bit scale, -1 dB allows a peak of about 29204 out of 32768.
        EXPECT_LE(Db(clip->Peak() / 32768.0), -1.0) << path;
        EXPECT_TRUE(seen.insert(s).second) << path << " is a copy of another sound";
        bool loop = path.starts_with("Audio/Music/") || path.starts_with("Audio/Loops/");
        if (!loop) {
            // 64 out of 32768 is about -54 dB, so the clip need not begin and end at exact zero.
            EXPECT_LE(std::abs(s.front()), 64) << path << " starts with a click";
            EXPECT_LE(std::abs(s.back()), 64) << path << " ends with a click";
            continue;
        }
        // The loop's own largest step between neighbouring samples is the measure: if that is 900,
        // a step of 900 from the last sample back to the first passes and 901 fails.
        int steepest = 0;
        for (size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), steepest) << path << " jumps at the loop point";
    }
}

TEST(SoundSet, TheManagerTemplateHasEveryNameTheGamePlays) {
    TestGame game;
    auto tpl = game.Assets().Load<engine::Template>("Prefabs/Managers/AudioManager");
    auto& m = *game.Scene().Instantiate(*tpl).GetComponent<game::AudioManager>();
    EXPECT_EQ(game::RootManager::audioManager.Get(), &m);
    for (const char* name : EFFECTS) {
        ASSERT_TRUE(m.SfxSources.count(name)) << name;
        EXPECT_TRUE(m.SfxSources.at(name)->audioClip) << name;
    }
    EXPECT_TRUE(m.SfxSources.at("Button")->usingPitch) << "the interface plays Button at several pitches";
    ASSERT_TRUE(m.MusicSources.count("MainGame"));
    // Its start is left to the beginning of a level; with autoPlay it would sound over the menu
    // music.
    EXPECT_FALSE(m.MusicSources.at("MainGame")->autoPlay);
    int menuTracks = 0;
    for (const auto& music : m.mainSounds) menuTracks += music.mainMenuOnly;
    EXPECT_GE(menuTracks, 1);
    EXPECT_TRUE(m.footStepSource->clip);
}

// The main scene starts the menu music at once.
TEST(SoundSet, TheMainSceneStartsTheMenuMusic) {
    TestGame game;
    ASSERT_TRUE(testing_support::Succeeded(game.Scene().Audio().OpenLoopback()));
    game.Scene().Instantiate(*game.Assets().Load<engine::Template>("Scenes/Main"));
    game.StepSeconds(2.0f);
    const auto& out = game.Scene().Audio().Captured();
    EXPECT_GT(testing_support::Rms(testing_support::Frames(out, 30, 120)), 0.02f);
}

// Through the summed bus: each effect heard alone comes out at its own level (its peak
// times its volume), and all of them at once over the level music stay under -1 dBFS
// without a clipped sample.
TEST(SoundSet, EachEffectAloneKeepsItsLevelAndAllTogetherNeverClip) {
    TestGame game;
    ASSERT_TRUE(testing_support::Succeeded(game.Scene().Audio().OpenLoopback()));
    auto tpl = game.Assets().Load<engine::Template>("Prefabs/Managers/AudioManager");
    auto& m = *game.Scene().Instantiate(*tpl).GetComponent<game::AudioManager>();
    for (const auto& music : m.mainSounds) m.StopMusic(music.clipName, 0.0f);
    game.StepSeconds(0.5f);
    for (const char* name : EFFECTS) {
        const game::SfxClipsClass& entry = *m.SfxSources.at(name);
        if (entry.randomizePitch || std::string(name) == "Footsteps") continue;  // a drawn pitch reshapes the peak
        game.Scene().Audio().TakeCaptured();
        m.PlaySfx(name, 1.0f, false, 0.5f);
        game.StepSeconds(float(entry.audioClip->Duration()) + 0.1f);
        const auto out = game.Scene().Audio().TakeCaptured();
        const double expected = entry.audioClip->Peak() / 32768.0 * entry.clipVolume;
        EXPECT_NEAR(testing_support::Peak(out), expected, expected * 0.02 + 0.002) << name;
    }
    game.Scene().Audio().TakeCaptured();
    m.PlayMusic("MainGame", 0.0f);
    for (int round = 0; round < 3; ++round) {
        for (const char* name : EFFECTS) m.PlaySfx(name, 1.0f, false, 0.5f);
        game.StepSeconds(0.1f);
    }
    game.StepSeconds(1.0f);
    const auto out = game.Scene().Audio().TakeCaptured();
    EXPECT_GT(testing_support::Rms(out), 0.05f) << "a loud moment";
    EXPECT_LE(Db(testing_support::Peak(out)), -1.0);
}
