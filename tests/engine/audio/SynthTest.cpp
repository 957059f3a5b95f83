/*
 * Renders short sound and music descriptors, written inline as JSON, and judges the samples by
 * measurement. Sfx and Music parse the text and pass it to the renderers under a fixed asset path,
 * which the error cases then look for in the messages. Floats scales the clip's integer samples so
 * that the pitch and peak helpers can work on them. Sample windows are given in frames at 44100
 * per second, so 4410 frames are 0.1 s. Pitch is checked by counting zero crossings, which does
 * not depend on the level of the sound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/Synth.h"
#include "support/AudioMeasure.h"

using engine::AudioClip;
using testing_support::Peak;
using testing_support::ZeroCrossingHz;

namespace {

// The view is built from the address of j, so j must stay a named local that lives through the
// whole render call.
AudioClip Sfx(const std::string& text) {
    auto j = nlohmann::json::parse(text);
    return engine::RenderSfx(engine::JsonView(&j), "assets/Audio/Test.sfx.json");
}
AudioClip Music(const std::string& text) {
    auto j = nlohmann::json::parse(text);
    return engine::RenderMusic(engine::JsonView(&j), "assets/Audio/Test.music.json");
}
// Only AssetError is caught. An exception of another type leaves this function and fails the
// running test instead of being compared as a message.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const engine::AssetError& e) {
        return e.what();
    }
    return "";
}
// Dividing by 32768 maps 16-bit samples into the range from -1 up to just under 1; 16384 becomes
// 0.5.
std::vector<float> Floats(const AudioClip& c) {
    std::vector<float> out(c.Samples().size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(c.Samples()[i]) / 32768.0f;
    return out;
}
double Seconds(const AudioClip& c) { return c.Duration(); }

}  // namespace

TEST(Synth, NoteNames) {
    struct Case {
        const char* name;
        double hz;  // 0: not a note
    };
    // Pitches follow equal temperament around A4 = 440: C4 is nine semitones lower, 440 ×
    // 2^(-9/12) = 261.6256. The rejected names cover a letter outside A to G, a missing octave, a
    // two-digit octave and a lower-case letter.
    const Case cases[] = {{"A4", 440.0},     {"C4", 261.6256}, {"F#3", 184.9972}, {"Bb2", 116.5409},
                          {"C-1", 8.1758},   {"B9", 15804.27}, {"H4", 0},         {"A", 0},
                          {"A10", 0},        {"a4", 0},        {"C#", 0},         {"", 0}};
    for (const auto& c : cases) {
        double hz = 0;
        bool ok = engine::ParseNoteName(c.name, hz);
        EXPECT_EQ(ok, c.hz > 0) << c.name;
        if (ok) {
            // The tolerance is a share of the pitch, 0.0044 Hz at A4 and about 0.16 Hz at B9, so
            // low and high notes are held to the same musical accuracy.
            EXPECT_NEAR(hz, c.hz, c.hz * 1e-5) << c.name;
        }
    }
}

TEST(Synth, SameDescriptorSameSamplesAndTheSeedOnlyMovesTheNoise) {
    // The percent sign marks where the seed goes. It must occur once, since the helper below
    // replaces the first one it finds before the text is parsed.
    const std::string noisy = R"({"seed": %, "layers": [
        {"wave": "noise", "envelope": {"hold": 0.1}, "filters": [{"type": "bandPass", "cutoff": 800, "cutoffEnd": 3000}]},
        {"wave": "square", "frequency": "E5", "frequencyEnd": "E6", "envelope": {"hold": 0.1},
         "vibrato": {"rate": 7, "depth": 0.5}}]})";
    auto with = [&](const char* seed) {
        std::string t = noisy;
        t.replace(t.find('%'), 1, seed);
        return Sfx(t);
    };
    // Two separate renders of one text must agree sample for sample, so rendering may not depend
    // on state left by an earlier call.
    EXPECT_EQ(with("1").Samples(), with("1").Samples());
    EXPECT_NE(with("1").Samples(), with("2").Samples());
    const std::string tone = R"({"seed": %, "layers": [{"wave": "saw", "frequency": 300, "envelope": {"hold": 0.1}}]})";
    auto toneWith = [&](const char* seed) {
        std::string t = tone;
        t.replace(t.find('%'), 1, seed);
        return Sfx(t);
    };
    // A saw layer draws on no random numbers, so even a different seed must leave each sample
    // unchanged.
    EXPECT_EQ(toneWith("1").Samples(), toneWith("9").Samples());
}

TEST(Synth, LayerPitchLengthPeakAndCleanEnds) {
    AudioClip c = Sfx(R"({"peak": -6, "layers": [{"wave": "sine", "frequency": "A4",
        "envelope": {"attack": 0.02, "decay": 0.05, "sustain": 0.5, "hold": 0.2, "release": 0.13}}]})");
    // The times add up: 0.02 + 0.05 + 0.2 + 0.13 = 0.4 s. Sustain is a level and adds no time. The
    // tolerance is one sample.
    EXPECT_NEAR(Seconds(c), 0.4, 1.0 / 44100);
    // -6 dB is a factor of 10^(-0.3) = 0.501, which puts the loudest sample near 16422 of 32767.
    EXPECT_NEAR(c.Peak() / 32767.0, std::pow(10.0, -6.0 / 20.0), 1e-4);
    auto s = Floats(c);
    // The window runs from 0.1 s to 0.3 s, after the attack and decay have ended at 0.07 s. It
    // reaches into the release, which changes the level but not the crossings.
    EXPECT_NEAR(ZeroCrossingHz(testing_support::Window(s, 4410, 13230)), 440.0, 0.5);
    // A clip that starts or stops away from zero would click when played.
    EXPECT_EQ(c.Samples().front(), 0);
    EXPECT_EQ(c.Samples().back(), 0);
    // The sustain holds at half the level the decay started from.
    EXPECT_NEAR(Peak(testing_support::Window(s, 4410, 11000)), 0.5 * c.Peak() / 32768.0, 0.01);
}

TEST(Synth, SlidesRepeatsAndFilters) {
    // A pitch slide: an octave up over the sound.
    auto slide = Floats(Sfx(R"({"layers": [{"frequency": 300, "frequencyEnd": 600, "envelope": {"hold": 1.0}}]})"));
    // The slide is exponential: at share t of the sound the pitch is 300 × 2^t. The first 2205
    // frames are centred on 0.025 s, which gives about 305 Hz.
    EXPECT_NEAR(ZeroCrossingHz(testing_support::Window(slide, 0, 2205)), 300 * std::exp2(0.025), 8);
    // This window lies 0.1 s to 0.05 s before the end, so its centre is near t = 0.925 and the
    // pitch near 570 Hz.
    EXPECT_NEAR(ZeroCrossingHz(testing_support::Window(slide, slide.size() - 4410, slide.size() - 2205)),
                300 * std::exp2(0.925), 12);

    // Repeats climb by pitchStep semitones.
    auto steps = Floats(Sfx(R"({"layers": [{"frequency": 300, "repeat": 3, "every": 0.2, "pitchStep": 12,
        "envelope": {"hold": 0.15, "release": 0.01}}]})"));
    // Repeat r starts at 0.2 × r seconds. The window skips its first 20 ms and stops inside the
    // 0.15 s hold, so neighbouring repeats stay out. Twelve semitones are an octave: 300, 600,
    // then 1200 Hz, each within 1 %.
    for (int r = 0; r < 3; ++r) {
        auto w = testing_support::Window(steps, size_t((0.2 * r + 0.02) * 44100), size_t((0.2 * r + 0.14) * 44100));
        EXPECT_NEAR(ZeroCrossingHz(w), 300.0 * (1 << r), 3.0 * (1 << r)) << "repeat " << r;
    }

    // A low-pass leaves noise slow, a high-pass leaves it fast.
    auto crossings = [](const char* filter) {
        auto s = Floats(Sfx(std::string(R"({"layers": [{"wave": "noise", "envelope": {"hold": 0.5},
            "filters": [{"type": ")") + filter + R"(", "cutoff": 1000}]}]})"));
        return ZeroCrossingHz(s);
    };
    double low = crossings("lowPass"), high = crossings("highPass");
    // Both sounds use the same 1000 Hz cutoff, so the wide gap between these limits comes from the
    // filter type alone.
    EXPECT_LT(low, 1200);
    EXPECT_GT(high, 4000);
}

// A bar has 4 × 2 = 8 steps of 0.25 s. A4 opens the second bar at 2 s, frame 88200, and E5 takes
// the last step, at 3.75 s.
TEST(Synth, MusicLoopLengthNotesAndSeamlessWrap) {
    // 2 bars of 4 beats at 120 bpm: exactly 4 seconds. The last note rings past the
    // end, so its tail must be heard at the start of the loop.
    AudioClip c = Music(R"({"tempo": 120, "bars": 2, "stepsPerBeat": 2,
        "instruments": {"lead": {"wave": "triangle", "envelope": {"attack": 0.01, "release": 0.6}}},
        "tracks": [{"instrument": "lead", "bars": [". . . . . . . .", "A4 - - - . . . E5"]}]})");
    EXPECT_EQ(c.FrameCount(), size_t(4 * 44100));
    // The wrapped tail ends at 0.6 s, frame 26460. The silence check starts at frame 30870, which
    // leaves 0.1 s of margin.
    auto s = Floats(c);
    // E5 starts at 3.75 s and rings until 4.6 s: 0.6 s past the end.
    EXPECT_LT(Peak(testing_support::Window(s, 30870, 88200)), 1e-4f) << "the first bar is silent but for the wrap";
    EXPECT_GT(Peak(testing_support::Window(s, 0, 4410)), 0.05f) << "the last note's tail wraps to the start";
    EXPECT_NEAR(ZeroCrossingHz(testing_support::Window(s, 88200 + 2205, 88200 + 30000)), 440.0, 1.0);
    // Only the wrapped tail sounds in these first 4000 frames, so finding E5 here proves that the
    // tail belongs to the last note.
    EXPECT_NEAR(ZeroCrossingHz(testing_support::Window(s, 0, 4000)), 659.26, 3.0);
    // The step from the last sample to the first is no bigger than any step inside.
    float steepest = 0;
    // This loop covers the neighbours inside the clip; the pair that meets at the loop point is
    // left out and compared with the result.
    for (size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), steepest);
}

TEST(Synth, BadDescriptorsNameFileAndPlace) {
    struct Case {
        bool music;
        const char* text;
        const char* error;
    };
    // Some rows depend on the order of checks. The tempo row also names an undefined instrument,
    // so tempo must be reported first. The Z9 row sets one beat per bar, which makes a bar of 4
    // steps, so its four entries pass the step count and the bad note is reached.
    const Case cases[] = {
        {false, R"({"layers": [{"wave": "sine", "pitch": 3}]})",
         "assets/Audio/Test.sfx.json: layers[0]: unknown field 'pitch'"},
        {false, R"({"layers": [{"wave": "organ"}]})", "layers[0].wave: unknown value 'organ'"},
        {false, R"({"layers": [{"frequency": "Q4"}]})", "layers[0].frequency: expected a frequency in Hz or a note"},
        {false, R"({"layers": [{"envelope": {"sustain": 2}}]})", "layers[0].envelope.sustain: must be from 0 to 1"},
        {false, R"({"peak": 3, "layers": [{}]})", "peak: must be from -60 to 0 dBFS"},
        {false, R"({"layers": []})", "layers: a sound needs at least one layer"},
        {true, R"({"tracks": [{"instrument": "lead", "bars": ["x"]}]})",
         "assets/Audio/Test.music.json: tracks[0].instrument: no instrument 'lead'"},
        {true, R"({"instruments": {"k": {}}, "tracks": [{"instrument": "k", "bars": ["x x x"]}]})",
         "tracks[0].bars[0]: 3 steps, a bar has 16"},
        {true, R"({"beatsPerBar": 1, "instruments": {"k": {}}, "tracks": [{"instrument": "k", "bars": ["x C4 Z9 ."]}]})",
         "tracks[0].bars[0]: 'Z9' is not a note"},
        {true, R"({"tempo": 1000, "instruments": {}, "tracks": [{"instrument": "k", "bars": ["x"]}]})",
         "tempo: must be from 20 to 400"},
    };
    for (const auto& c : cases) {
        // The casts to void give both arms of the conditional the same type and drop the clip, as
        // only the error matters.
        std::string e = ErrorOf([&] { c.music ? (void)Music(c.text) : (void)Sfx(c.text); });
        EXPECT_NE(e.find(c.error), std::string::npos) << "got: " << e;
    }
}
