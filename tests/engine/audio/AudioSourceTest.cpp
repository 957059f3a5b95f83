#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTweens.h"
#include "support/AudioMeasure.h"
#include "support/Succeeded.h"
#include "support/TestGame.h"

using engine::AudioSource;
using testing_support::Frames;
using testing_support::Peak;
using testing_support::SineClip;
using testing_support::TestGame;

namespace {

// A scene whose sound goes to the loopback device: each frame renders 735 samples,
// so frame k of the game is samples [735k, 735(k+1)) of the capture.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing_support::Succeeded(audio.OpenLoopback())); }

    AudioSource& Source(const char* name = "Speaker") {
        auto& s = game.Scene().CreateObject(name).AddComponent<AudioSource>();
        s.playOnAwake = false;
        return s;
    }
    const std::vector<float>& Out() const { return audio.Captured(); }
    float PeakOf(int firstFrame, int lastFrame) const { return Peak(Frames(Out(), firstFrame, lastFrame)); }

    TestGame game;
    // Refers into the scene owned by game, so game has to be declared first.
    engine::AudioSystem& audio = game.Scene().Audio();
};

constexpr float AMP = 0.4f;

}  // namespace

TEST_F(Loopback, VolumeAndListenerVolumeScaleWhatIsHeard) {
    struct Case {
        float volume, listener, heard;
    };
    // The two volumes multiply, and the last row shows the upper limit: 2 and 3 are heard like 1
    // and 1, not six times as loud.
    const Case cases[] = {
        {1, 1, AMP}, {0.5f, 1, 0.5f * AMP}, {1, 0.25f, 0.25f * AMP}, {0, 1, 0}, {2, 3, AMP}};
    auto clip = SineClip(600, 0.25, AMP);
    for (const auto& c : cases) {
        AudioSource& s = Source();
        s.clip = clip;
        s.volume = c.volume;
        audio.SetListenerVolume(c.listener);
        // Earlier cases have already filled part of the capture, so this is the index of the first
        // frame the next Step will render.
        int at = int(Out().size() / 735);
        s.Play();
        game.Step(5);
        EXPECT_NEAR(PeakOf(at, at + 5), c.heard, 0.005f)
            << "volume " << c.volume << " listener " << c.listener;
        // The source stays in the scene, and its clip of 15 frames has played only 5; without the
        // stop it would sound into the next case.
        s.Stop();
    }
    // A change while the sound plays is heard from the next frame on (OpenAL glides
    // to the new gain within that frame).
    audio.SetListenerVolume(1);
    AudioSource& s = Source();
    s.clip = clip;
    s.Play();
    game.Step(2);
    s.volume = 0.5f;
    // Frame at is the one in which the gain glides, so the check below starts one frame later.
    int at = int(Out().size() / 735);
    game.Step(2);
    EXPECT_NEAR(PeakOf(at + 1, at + 2), 0.5f * AMP, 0.005f);
}

// A muted source keeps playing unheard and is heard again, in its place, once unmuted.
TEST_F(Loopback, AMutedSourcePlaysOnUnheard) {
    AudioSource& s = Source();
    s.clip = SineClip(600, 1.0, AMP);
    s.mute = true;
    int at = int(Out().size() / 735);
    s.Play();
    game.Step(5);
    EXPECT_NEAR(PeakOf(at, at + 5), 0.0f, 0.001f);
    EXPECT_TRUE(s.IsPlaying());
    s.mute = false;
    at = int(Out().size() / 735);
    game.Step(3);
    EXPECT_NEAR(PeakOf(at + 1, at + 3), AMP, 0.005f);
    EXPECT_GT(s.PlaybackTime(), 0.1) << "it went on while muted";
}

TEST_F(Loopback, PitchChangesFrequencyAndLength) {
    const float pitches[] = {0.5f, 1.0f, 2.0f};
    auto clip = SineClip(600, 0.5, AMP);  // 30 frames at pitch 1
    for (float pitch : pitches) {
        AudioSource& s = Source();
        s.clip = clip;
        s.pitch = pitch;
        int at = int(Out().size() / 735);
        s.Play();
        // Gives 60, 30 and 15 frames. The sound must still play one frame before its end and be
        // over one frame after it, which leaves a frame of tolerance on either side.
        int frames = int(30 / pitch);
        game.Step(frames - 1);
        EXPECT_TRUE(s.IsPlaying()) << pitch;
        game.Step(2);
        EXPECT_FALSE(s.IsPlaying()) << pitch;
        EXPECT_NEAR(testing_support::ZeroCrossingHz(Frames(Out(), at + 1, at + frames - 1)), 600.0 * pitch,
                    6.0 * pitch)
            << pitch;
        EXPECT_LT(PeakOf(at + frames + 1, at + frames + 2), 1e-4f) << pitch;
    }
}

TEST_F(Loopback, PlayRestartsWhileOneShotsOverlap) {
    auto clip = SineClip(600, 0.5, AMP);  // 30 frames
    struct Case {
        const char* name;
        bool oneShot;
        float overlapPeak;  // frames 10-30, when both plays sound
    };
    // A frame of 1/60 s holds exactly 10 cycles of 600 Hz, so a second play started 10 frames
    // later is in phase with the first and the two peaks add up to 2 * AMP. One-shots sound in
    // frames 0-30 and 10-40; a restarted Play cuts the first off at 10 and also ends at 40.
    for (const Case& c : {Case{"Play", false, AMP}, Case{"PlayOneShot", true, 2 * AMP}}) {
        AudioSource& s = Source(c.name);
        s.clip = clip;
        int at = int(Out().size() / 735);
        auto play = [&] { c.oneShot ? s.PlayOneShot(clip) : s.Play(); };
        play();
        game.Step(10);
        play();
        game.Step(45);
        EXPECT_NEAR(PeakOf(at, at + 10), AMP, 0.005f) << c.name;
        EXPECT_NEAR(PeakOf(at + 10, at + 30), c.overlapPeak, 0.01f) << c.name;
        EXPECT_NEAR(PeakOf(at + 31, at + 40), AMP, 0.005f)
            << c.name << ": the second play lasts its full length";
        EXPECT_LT(PeakOf(at + 41, at + 45), 1e-4f) << c.name;
        EXPECT_FALSE(s.IsPlaying()) << c.name;
    }
}

TEST_F(Loopback, StopSilencesTheClipAndEveryOneShot) {
    auto clip = SineClip(600, 1.0, 0.2);
    AudioSource& s = Source();
    s.clip = clip;
    s.Play();
    s.PlayOneShot(clip);
    game.Step(3);
    s.PlayOneShot(SineClip(900, 1.0, 0.2));
    game.Step(3);
    EXPECT_EQ(audio.PlayingVoiceCount(), 3u);
    // Two voices at 0.2 reach 0.4 at most, so a peak above 0.5 shows that the third is heard too.
    EXPECT_GT(PeakOf(3, 6), 0.5f);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    game.Step(3);
    EXPECT_LT(PeakOf(6, 9), 1e-4f);
    EXPECT_EQ(audio.PlayingVoiceCount(), 0u);
}

TEST_F(Loopback, LoopingClipPlaysOnSeamlesslyUntilLoopIsCleared) {
    AudioSource& s = Source();
    s.clip = SineClip(600, 0.25, AMP);  // 150 whole cycles: a seamless loop
    s.loop = true;
    s.Play();
    game.Step(60);
    EXPECT_TRUE(s.IsPlaying());
    // The wave runs on across every loop point: no sample jumps further than a
    // sine of this pitch and level can move in one sample.
    float steepest = 0;
    for (size_t i = 1; i < Out().size(); ++i)
        steepest = std::max(steepest, std::abs(Out()[i] - Out()[i - 1]));
    // A sine of amplitude A and frequency f moves at most A * 2π * f / rate per sample, here about
    // 0.034; the factor 1.05 allows for rounding.
    EXPECT_LT(steepest, AMP * 2 * 3.1416f * 600 / 44100 * 1.05f);
    EXPECT_NEAR(PeakOf(55, 60), AMP, 0.005f);
    s.loop = false;
    // One turn of the clip lasts 15 frames, so 16 are enough for the turn under way to run out.
    game.Step(16);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(Loopback, EnablingPlaysOnAwakeAndDisablingOrDestroyingStops) {
    auto& object = game.Scene().CreateObject("Radio");
    // Inactive before the source is added, so that the clip is in place when activation triggers
    // the play on awake. The test leaves playOnAwake at its default and relies on that being on.
    object.SetActive(false);
    auto& s = object.AddComponent<AudioSource>();
    s.clip = SineClip(600, 2.0, AMP);
    object.SetActive(true);
    game.Step(2);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(PeakOf(0, 2), AMP, 0.005f);
    object.SetActive(false);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();  // a disabled source plays nothing
    game.Step(2);
    EXPECT_LT(PeakOf(2, 4), 1e-4f);
    object.SetActive(true);
    game.Step(1);
    // One frame has passed since the object was activated again; a source that resumed would
    // already be further along.
    EXPECT_NEAR(s.PlaybackTime(), 1.0 / 60.0, 1e-3);  // from the beginning again
    game.Scene().Destroy(object);
    game.Step(2);
    EXPECT_EQ(audio.PlayingVoiceCount(), 0u);
    EXPECT_LT(PeakOf(6, 7), 1e-4f);
}

// Without a device the sounds still keep time, so game code asking IsPlaying behaves
// the same headless as with a sound card.
TEST(SilentOutput, SoundsLastTheirLengthAtTheirPitch) {
    struct Case {
        float pitch;
        bool loop;
        int frames;  // 0.5 s clip: how long it plays
    };
    const Case cases[] = {{1.0f, false, 30}, {2.0f, false, 15}, {0.5f, false, 60}, {1.0f, true, 0}};
    TestGame game;
    EXPECT_EQ(game.Scene().Audio().GetOutput(), engine::AudioSystem::Output::Silent);
    for (const auto& c : cases) {
        auto& s = game.Scene().CreateObject("Speaker").AddComponent<AudioSource>();
        s.clip = SineClip(600, 0.5);
        s.pitch = c.pitch;
        s.loop = c.loop;
        s.Play();
        // A clip that does not loop is checked one frame before and one frame after its end. The
        // looping one has no end, so its 0 is not used and 200 frames take it through more than
        // six turns.
        int last = c.loop ? 200 : c.frames - 1;
        game.Step(last);
        EXPECT_TRUE(s.IsPlaying()) << c.pitch;
        game.Step(2);
        EXPECT_EQ(s.IsPlaying(), c.loop) << c.pitch;
        s.Stop();
    }
}

// Every sound started counts, overlapping or restarting; nothing to play counts nothing.
TEST(SilentOutput, SoundsStartedOnASourceAreCounted) {
    TestGame game;
    auto& s = game.Scene().CreateObject("Speaker").AddComponent<AudioSource>();
    s.Play();
    EXPECT_EQ(s.StartedCount(), 0u) << "no clip";
    s.clip = SineClip(600, 0.5);
    s.Play();
    s.Play();
    s.PlayOneShot(s.clip);
    EXPECT_EQ(s.StartedCount(), 3u);
    s.Object().SetActive(false);
    s.PlayOneShot(s.clip);
    EXPECT_EQ(s.StartedCount(), 3u) << "an inactive source plays nothing";
}

TEST_F(Loopback, VolumeAndPitchTweensBelongToTheSource) {
    AudioSource& s = Source();
    s.clip = SineClip(600, 2.0, AMP);
    s.Play();
    auto& tweens = game.Scene().Tweens();
    engine::TweenVolume(tweens, s, 0.5f, 0.5f).SetEase(engine::Ease::Linear);
    engine::TweenPitch(tweens, s, 2.0f, 0.5f).SetEase(engine::Ease::Linear);
    game.StepSeconds(0.5f);
    int at = int(Out().size() / 735);
    game.Step(6);
    // Both tweens end after 30 frames; the first frame after that is left out because the gain may
    // still be gliding in it.
    EXPECT_NEAR(PeakOf(at + 1, at + 6), 0.5f * AMP, 0.005f);
    EXPECT_NEAR(testing_support::ZeroCrossingHz(Frames(Out(), at + 1, at + 6)), 1200.0, 12.0);

    engine::TweenVolume(tweens, s, 0.0f, 1.0f);
    game.Step(3);
    // Only the volume tween is left to kill, as the pitch tween has finished. Killing must leave
    // the volume where it stood, neither jumping to the target nor moving on.
    EXPECT_EQ(tweens.Kill(s), 1);
    float held = s.volume;
    game.Step(3);
    EXPECT_EQ(s.volume, held);
    EXPECT_GT(held, 0.3f);

    // A source destroyed mid-tween takes its tweens with it.
    engine::TweenPitch(tweens, s, 0.5f, 1.0f);
    game.Scene().Destroy(s.Object());
    game.Step(2);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}
