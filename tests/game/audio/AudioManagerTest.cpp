/*
 * Drives an audio manager through a stepped test game and judges it mainly by the sound it
 * produces. Each test fills clip tables with sine tones of different frequencies and lets the
 * manager build its sources from them. It then calls the play, stop and level methods and steps
 * frames, which append samples to the loopback capture. Because each clip has its own pitch, the
 * strength of one frequency in a range of frames tells which sound was playing then and how loud.
 * Time passes only when the game is stepped, so a range must be stepped before it is measured.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/core/RootManager.h"
#include "support/AudioMeasure.h"
#include "support/Succeeded.h"
#include "support/TestGame.h"

using game::AudioManager;
using game::MainSoundsClass;
using game::SfxClipsClass;
using testing_support::Frames;
using testing_support::SineClip;
using testing_support::TestGame;
using testing_support::ToneAmplitude;

namespace {

// Peak level of every clip. Two clips in phase add up to 0.8, which stays below full scale.
constexpr float AMP = 0.4f;

// The default half second is 30 frames; the frame windows in the tests below are worked out from
// that length.
SfxClipsClass Sfx(const char* name, double hz, double seconds = 0.5) {
    SfxClipsClass e;
    e.clipName = name;
    e.audioClip = SineClip(hz, seconds, AMP);
    return e;
}
MainSoundsClass Track(const char* name, double hz) {
    MainSoundsClass m;
    m.clipName = name;
    m.soundClip = SineClip(hz, 1.0, AMP);  // 600 / 60 Hz multiples: seamless loops
    return m;
}

// A manager with tables made here, playing into the loopback device. Frame k of the
// game is samples [735k, 735(k+1)).
class AudioManagerTest : public ::testing::Test {
protected:
    // The device must be open before a manager starts its tracks. A fatal failure here makes gtest
    // skip the test body.
    void SetUp() override { ASSERT_TRUE(testing_support::Succeeded(game.Scene().Audio().OpenLoopback())); }

    // The scene owns the returned manager. Tracks with autoPlay begin during this call, so they
    // are heard from the next stepped frame on.
    AudioManager& Make(std::vector<SfxClipsClass> sfx, std::vector<MainSoundsClass> music = {}) {
        auto& o = game.Scene().CreateObject("AudioManager");
        // Inactive while the tables are filled: on an active object Awake would run inside
        // AddComponent and find them empty.
        o.SetActive(false);
        auto& m = o.AddComponent<AudioManager>();
        m.sfxClips = std::move(sfx);
        m.mainSounds = std::move(music);
        o.SetActive(true);  // Awake: registration and sources
        return m;
    }
    // Number of whole frames captured so far, which is also the index of the next one. A sound
    // started now is first heard in that frame: after 7350 samples the result is 10.
    int Frame() { return int(Out().size() / 735); }
    const std::vector<float>& Out() { return game.Scene().Audio().Captured(); }
    // Measures frames from up to but not including to. The fixed tones are multiples of 60 Hz, so
    // a frame holds whole cycles of each (480 Hz gives 8) and one tone does not leak into the
    // reading of another.
    float Tone(double hz, int from, int to) { return ToneAmplitude(Frames(Out(), from, to), hz); }
    // Takes in every frequency at once, so it can prove silence, which a single tone reading
    // cannot.
    float PeakOf(int from, int to) { return testing_support::Peak(Frames(Out(), from, to)); }

    TestGame game;
};

}  // namespace

TEST_F(AudioManagerTest, CreationRegistersAndBuildsTheSourcesTheEntriesNeed) {
    auto first = Sfx("Twice", 600);
    first.clipVolume = 0.2f;
    auto second = Sfx("Twice", 900);
    auto pitched = Sfx("Pitched", 600);
    pitched.usingPitch = true;
    auto random = Sfx("Random", 600);
    random.randomizePitch = true;
    AudioManager& m = Make({Sfx("Footsteps", 300), first, second, pitched, random},
                           {Track("Menu", 300), Track("MainGame", 480)});
    EXPECT_EQ(game::RootManager::audioManager.Get(), &m);
    // One shared source, one per pitched effect, one per track, and the footsteps.
    EXPECT_EQ(m.Object().GetComponentsInChildren<engine::AudioSource>().size(), 1u + 2u + 2u + 1u);
    // The map points into the sfxClips vector itself, so adding entries after Awake could leave
    // these pointers dangling.
    EXPECT_EQ(m.SfxSources.at("Twice"), &m.sfxClips[2]) << "a later entry of a name replaces an earlier one";
    // The Footsteps entry is tied to the shared source like any plain effect, although
    // footStepSource is a separate source with the same clip.
    EXPECT_EQ(m.SfxSources.at("Footsteps")->mySource, m._mainSfxSource);
    EXPECT_NE(m.SfxSources.at("Pitched")->mySource, m._mainSfxSource);
    EXPECT_NE(m.SfxSources.at("Random")->mySource, m.SfxSources.at("Pitched")->mySource);
    EXPECT_EQ(m.footStepSource->clip, m.sfxClips[0].audioClip);
    EXPECT_TRUE(m.MusicSources.at("Menu")->mySource->loop);
}

TEST_F(AudioManagerTest, OverlapUnlessShouldNotSpam) {
    struct Case {
        bool shouldNotSpam;
        float overlapLevel;  // 600 Hz while both plays sound
    };
    for (const Case& c : {Case{false, 2 * AMP}, Case{true, AMP}}) {
        // The registry is reached through the class and outlives each round's manager, so it is
        // emptied before the next one registers.
        game::RootManager::audioManager.Reset();
        auto e = Sfx("Hit", 600);
        e.shouldNotSpam = c.shouldNotSpam;
        AudioManager& m = Make({Sfx("Footsteps", 300), e});
        // Read anew each round, because the capture keeps growing across both cases.
        int at = Frame();
        // The third argument turns the fade-in on; with false the 0.5 has no effect and the clip
        // starts at full level.
        m.PlaySfx("Hit", 1.0f, false, 0.5f);
        game.Step(10);
        m.PlaySfx("Hit", 1.0f, false, 0.5f);
        game.Step(45);
        // The plays cover frames 0 to 30 and 10 to 40 from the start. Ten frames are exactly 100
        // cycles of 600 Hz, so the two are in phase and add up to 0.8; with shouldNotSpam only one
        // is left, at 0.4.
        EXPECT_NEAR(Tone(600, at + 10, at + 28), c.overlapLevel, 0.01f)
            << "shouldNotSpam " << c.shouldNotSpam;
        EXPECT_NEAR(Tone(600, at + 31, at + 39), AMP, 0.01f) << "the second play lasts its whole length";
        EXPECT_LT(PeakOf(at + 41, at + 45), 1e-4f);
        game.Scene().Destroy(m.Object());
        game.Step();
    }
}

TEST_F(AudioManagerTest, SharedSourcePlaysDifferentEffectsTogetherAtTheirVolumes) {
    auto low = Sfx("Low", 600);
    low.clipVolume = 0.5f;
    AudioManager& m = Make({Sfx("Footsteps", 300), low, Sfx("High", 900)});
    int at = Frame();
    m.PlaySfx("Low");
    game.Step(3);
    EXPECT_NEAR(Tone(600, at, at + 3), 0.5f * AMP, 0.01f);
    m.PlaySfx("High");
    game.Step(6);
    // Both are heard; the shared source now stands at the last effect's volume.
    EXPECT_NEAR(Tone(900, at + 4, at + 9), AMP, 0.01f);
    // Low rises from 0.2 to 0.4 in mid-play: volume belongs to the source and acts on everything
    // sounding through it. The windows start one frame after High does, to leave out the change.
    EXPECT_NEAR(Tone(600, at + 4, at + 9), AMP, 0.01f);
}

TEST_F(AudioManagerTest, PitchRules) {
    auto plain = Sfx("Plain", 600);
    auto pitched = Sfx("Pitched", 600);
    pitched.usingPitch = true;
    auto random = Sfx("Random", 600);
    random.randomizePitch = true;
    auto both = Sfx("Both", 600);
    both.randomizePitch = true;
    both.usingPitch = true;
    // Pitch is drawn from 0.95 to 1.05, which turns 600 Hz into 570 to 630 Hz.
    both.randomizeRange = 0.05f;
    AudioManager& m = Make({Sfx("Footsteps", 300), plain, pitched, random, both});
    struct Case {
        const char* name;
        float pitch;
        double minHz, maxHz;
    };
    const Case cases[] = {
        {"Plain", 0.5f, 597, 603},  // no pitch rule: the caller's pitch is ignored
        {"Plain", 2.0f, 597, 603},    {"Pitched", 0.5f, 298, 302},  // usingPitch: the caller's pitch
        {"Pitched", 1.35f, 806, 814}, {"Random", 1.0f, 510, 690},   // 0.85 to 1.15
        {"Both", 3.0f, 570, 630},                                   // the random pitch wins over the caller's
        {"Plain", 1.0f, 597, 603},                                  // the shared source was never detuned
    };
    for (const auto& c : cases) {
        int at = Frame();
        m.PlaySfx(c.name, c.pitch, false, 0.5f);
        game.Step(8);
        // Counts zero crossings because a random pitch has no frequency known beforehand to look
        // for. The first and last of the eight frames are left out.
        double hz = testing_support::ZeroCrossingHz(Frames(Out(), at + 1, at + 7));
        EXPECT_GE(hz, c.minHz) << c.name << " at " << c.pitch;
        EXPECT_LE(hz, c.maxHz) << c.name << " at " << c.pitch;
        // The clip would sound for longer than the eight frames of a case and mix into the next
        // one's measurement.
        m.SfxSources.at(c.name)->mySource->Stop();
    }
    // Random pitches differ from play to play, drawn from the scene's seeded generator.
    float p1 = (m.PlaySfx("Random"), m.SfxSources.at("Random")->mySource->pitch);
    // The comma expression plays first and reads the pitch afterwards with no frame in between, so
    // the pitch has to be set during the call itself.
    float p2 = (m.PlaySfx("Random"), m.SfxSources.at("Random")->mySource->pitch);
    EXPECT_NE(p1, p2);
}

TEST_F(AudioManagerTest, MissingNamesDoNothing) {
    AudioManager& m = Make({Sfx("Footsteps", 300), Sfx("Known", 600)}, {Track("Song", 480)});
    auto& audio = game.Scene().Audio();
    size_t playing = audio.PlayingVoiceCount();  // the song plays on its own
    // Drops whatever creation logged, so that the final check sees only lines caused by the calls
    // below.
    game.Log().Clear();
    m.PlaySfx("Nope", 1.0f, true, 0.5f);
    m.StopSfx("Nope");
    m.PlayMusic("Nope", 0.5f);
    m.StopMusic("Nope", 0.5f);
    m.PlaySfx("known");  // names are exact
    game.Step(3);
    EXPECT_EQ(audio.PlayingVoiceCount(), playing);
    EXPECT_TRUE(game.Log().Lines().empty()) << game.Log().All();
}

TEST_F(AudioManagerTest, WithoutFootstepsCreationFailsAtTheLastStep) {
    AudioManager& m = Make({Sfx("Jump", 600)}, {Track("Song", 480)});
    // The failure shows up as a log line, not as an exception out of Make, and comes after
    // registration and the other sources.
    EXPECT_TRUE(game.Log().Contains("no effect entry named \"Footsteps\"")) << game.Log().All();
    EXPECT_EQ(game::RootManager::audioManager.Get(), &m);
    ASSERT_TRUE(m.footStepSource);
    EXPECT_FALSE(m.footStepSource->clip);
    m.PlayFootSteps();  // a source without a clip plays nothing
    m.PlaySfx("Jump");  // everything else was set up
    game.Step(2);
    EXPECT_FALSE(m.footStepSource->IsPlaying());
    // Nothing was stepped before, so the capture begins at frame 0 with both sounds.
    EXPECT_GT(Tone(600, 0, 2), 0.3f);
    EXPECT_GT(Tone(480, 0, 2), 0.3f) << "the song auto-played";
}

TEST_F(AudioManagerTest, FootstepsRestartWhenTheyEndAndStopOnRequest) {
    // Rounds start at frames 0, 15 and 30, so the window from 31 to 40 lies in the third. Two
    // rounds at once would peak near 0.8.
    AudioManager& m = Make({Sfx("Footsteps", 600, 0.25)});  // 15 frames
    int at = Frame();
    for (int i = 0; i < 40; ++i) {
        m.PlayFootSteps();  // every frame, as while running
        game.Step();
    }
    // One footstep clip at a time, back to back: never two at once.
    EXPECT_NEAR(PeakOf(at, at + 40), AMP, 0.01f);
    EXPECT_GT(Tone(600, at + 31, at + 40), 0.3f) << "the third round plays";
    m.StopFootSteps();
    game.Step(2);
    EXPECT_LT(PeakOf(at + 41, at + 42), 1e-4f);
    EXPECT_FALSE(m.footStepSource->IsPlaying());
}

// Follows one trip from menu to level to end and back. The menu and play tracks have alwaysOn off
// and so give way at the switches, while the ambience must sound through all of them.
TEST_F(AudioManagerTest, MenuLevelAndEndSwitches) {
    auto menu = Track("Menu", 300);
    menu.mainMenuOnly = true;
    menu.alwaysOn = false;
    auto play = Track("MainGame", 480);
    play.autoPlay = false;
    play.alwaysOn = false;
    auto ambience = Track("Wind", 660);  // alwaysOn by default
    AudioManager& m = Make({Sfx("Footsteps", 900)}, {menu, play, ambience});
    game.Step(5);
    EXPECT_GT(Tone(300, 1, 5), 0.3f) << "menu music auto-plays";
    EXPECT_LT(Tone(480, 1, 5), 0.01f);
    EXPECT_GT(Tone(660, 1, 5), 0.3f);

    m.OnLevelStart();
    game.StepSeconds(1.0f);
    int at = Frame();
    game.Step(10);
    EXPECT_LT(Tone(300, at, at + 10), 0.01f) << "menu music stopped";
    EXPECT_NEAR(Tone(480, at, at + 10), AMP, 0.01f) << "play music at full volume";
    EXPECT_GT(Tone(660, at, at + 10), 0.3f);

    m.PlayFootSteps();
    m.OnLevelEnd();
    game.StepSeconds(1.0f);
    // OutQuad leaves (1 - 0.5) squared, or 0.25, of the level at half time.
    EXPECT_NEAR(Tone(480, Frame() - 1, Frame()), 0.25f * AMP, 0.02f)
        << "halfway through a 2 s fade (OutQuad)";
    // Brings the total to 2.5 s, past the end of the 2 s fade.
    game.StepSeconds(1.5f);
    at = Frame();
    game.Step(10);
    EXPECT_LT(Tone(480, at, at + 10), 0.01f) << "play music faded out";
    EXPECT_NEAR(Tone(660, at, at + 10), AMP, 0.01f) << "alwaysOn kept";
    EXPECT_FALSE(m.footStepSource->IsPlaying());
    EXPECT_FALSE(m.MusicSources.at("Menu")->mySource->IsPlaying()) << "a stopped track is not stopped again";

    m.OnMainMenu();
    game.StepSeconds(1.0f);
    at = Frame();
    game.Step(10);
    EXPECT_NEAR(Tone(300, at, at + 10), AMP, 0.01f) << "menu music back";
    EXPECT_NEAR(Tone(660, at, at + 10), AMP, 0.01f);
}

TEST_F(AudioManagerTest, FadesTakeTheirTimeAndStopAtTheEnd) {
    // Two seconds long, so that the silence at the end comes from StopSfx and not from the clip
    // running out.
    auto fx = Sfx("Swell", 600, 2.0);
    auto song = Track("Song", 480);
    song.autoPlay = false;
    AudioManager& m = Make({Sfx("Footsteps", 900), fx}, {song});
    // The level in the last frame after `seconds` more of game time.
    auto after = [&](float seconds, double hz) {
        // Each call moves the game on, so the times add up and the order of the checks matters.
        game.StepSeconds(seconds);
        return Tone(hz, Frame() - 1, Frame());
    };
    // OutQuad: halfway through a fade the level has gone three quarters of the way.
    m.PlayMusic("Song", 1.0f);
    EXPECT_LT(after(1.0f / 60, 480), 0.1f * AMP) << "a track starts from silence";
    // One frame has already passed, so this lands at exactly 0.5 s.
    EXPECT_NEAR(after(0.5f - 1.0f / 60, 480), 0.75f * AMP, 0.02f);
    EXPECT_NEAR(after(0.6f, 480), AMP, 0.005f);
    m.StopMusic("Song", 2.0f);
    EXPECT_NEAR(after(1.0f, 480), 0.25f * AMP, 0.02f);
    EXPECT_TRUE(m.MusicSources.at("Song")->mySource->IsPlaying());
    // 2.05 s in total, just beyond the fade, when the source must have been stopped as well as
    // silenced.
    EXPECT_LT(after(1.05f, 480), 1e-3f);
    EXPECT_FALSE(m.MusicSources.at("Song")->mySource->IsPlaying()) << "stopped when the fade ends";

    m.PlaySfx("Swell", 1.0f, true, 0.5f);
    EXPECT_NEAR(after(0.25f, 600), 0.75f * AMP, 0.02f);
    EXPECT_NEAR(after(0.3f, 600), AMP, 0.005f);
    m.StopSfx("Swell");  // 0.25 s
    EXPECT_NEAR(after(0.125f, 600), 0.25f * AMP, 0.03f);
    game.StepSeconds(0.15f);
    // An effect without a pitch rule plays on the shared source, so that is the one StopSfx fades
    // and stops.
    EXPECT_FALSE(m._mainSfxSource->IsPlaying());
}

TEST_F(AudioManagerTest, StopThenPlayWithinTheFadeRestartsFromSilence) {
    auto song = Track("Song", 480);
    song.clipVolume = 0.8f;
    AudioManager& m = Make({Sfx("Footsteps", 900)}, {song});
    // The same source serves the stop and the restart, so the reference stays good for the whole
    // test.
    engine::AudioSource& source = *m.MusicSources.at("Song")->mySource;
    game.Step(10);
    m.StopMusic("Song", 1.0f);
    game.StepSeconds(0.5f);
    EXPECT_NEAR(Tone(480, Frame() - 1, Frame()), 0.8f * 0.25f * AMP, 0.02f);
    m.PlayMusic("Song", 0.5f);
    EXPECT_LT(source.PlaybackTime(), 1e-6) << "from the beginning";
    // Checked before any frame runs: the volume must drop to zero within the call, or the restart
    // would be heard at the old fade's level.
    EXPECT_EQ(source.volume, 0.0f);
    game.Step();
    EXPECT_LT(Tone(480, Frame() - 1, Frame()), 0.1f * AMP);
    // Past the moment the killed fade-out would have stopped it: still playing, at full volume.
    game.StepSeconds(1.0f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(Tone(480, Frame() - 10, Frame()), 0.8f * AMP, 0.005f);
    EXPECT_NEAR(source.PlaybackTime(), 1.0 / 60, 0.002)
        << "61 frames since the restart: one loop of the 1 s clip and a frame";
}

TEST_F(AudioManagerTest, ANewPlayKillsTheFadeRunningOnTheSource) {
    AudioManager& m = Make({Sfx("Footsteps", 900), Sfx("Slow", 600, 3.0), Sfx("Quick", 900, 3.0)});
    m.PlaySfx("Slow", 1.0f, true, 2.0f);
    game.Step(6);
    m.PlaySfx("Quick");  // same shared source, no fade: full volume at once, for good
    game.Step(30);
    EXPECT_NEAR(Tone(900, Frame() - 20, Frame()), AMP, 0.005f);
    // A surviving fade would be only 1 - 0.7 squared, or 0.51, of the way up after these 36 frames
    // and would hold Quick down.
    EXPECT_EQ(game.Scene().Tweens().ActiveCount(), 0);
}
