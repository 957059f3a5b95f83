#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "engine/audio/AudioClip.h"
#include "engine/prefs/PrefsStore.h"
#include "support/AudioMeasure.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// A headless run with --record-audio writes what the game played, one frame's worth
// of samples per 1/60 s frame, and the menu music is in it.
TEST(RecordAudio, HeadlessRunWritesTheMixToAWav) {
    testing_support::LogCapture log;
    testing_support::TempDir dir{"orbcast-record"};
    app::Options options;
    options.headless = true;
    options.frames = 120;
    options.dataDir = (dir.Path() / "data").string();
    options.recordAudio = (dir.Path() / "out.wav").string();
    ASSERT_EQ(app::RunGame(options), 0) << log.All();

    std::ifstream in(options.recordAudio, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    engine::AudioClip wav = engine::AudioClip::FromWav(bytes.str(), options.recordAudio);
    EXPECT_EQ(wav.SampleRate(), 44100);
    EXPECT_EQ(wav.FrameCount(), 120u * 735u);
    std::vector<float> s(wav.Samples().begin(), wav.Samples().end());
    for (float& x : s) x /= 32768.0f;
    EXPECT_GT(testing_support::Rms(testing_support::Frames(s, 30, 120)), 0.02f)
        << "the menu music is audible";

    options.recordAudio = (dir.Path() / "no-such-folder" / "out.wav").string();
    EXPECT_EQ(app::RunGame(options), 2) << "refused at the start";
}

// Ninety seconds of the bot fighting from level 4 (seed 1), the loudest stretch the game
// plays (bursts, throws, knock-outs, coins and the level music together): the recording
// never goes beyond -1 dBFS and no sample is clipped.
TEST(RecordAudio, AFightNeverClipsThePeakStaysUnderMinusOneDecibel) {
    testing_support::LogCapture log;
    testing_support::TempDir dir{"orbcast-record-fight"};
    {
        auto store = engine::PrefsStore::Open(dir.Path() / "data");
        ASSERT_TRUE(store) << store.Text();
        store.Value()->SetInt("level", 4);
    }
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 1;
    options.frames = 90 * 60;
    options.dataDir = (dir.Path() / "data").string();
    options.recordAudio = (dir.Path() / "fight.wav").string();
    ASSERT_EQ(app::RunGame(options), 0) << log.All();
    EXPECT_TRUE(log.Contains("autoplay: level 4")) << "the bot played level 4";

    std::ifstream in(options.recordAudio, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    engine::AudioClip wav = engine::AudioClip::FromWav(bytes.str(), options.recordAudio);
    ASSERT_EQ(wav.FrameCount(), 5400u * 735u);
    int peak = 0;
    size_t atFullScale = 0;
    for (int16_t x : wav.Samples()) {
        peak = std::max(peak, std::abs(int(x)));
        atFullScale += std::abs(int(x)) >= 32700;
    }
    EXPECT_LE(20.0 * std::log10(peak / 32768.0), -1.0);
    EXPECT_EQ(atFullScale, 0u);
    EXPECT_GT(peak, 16000) << "and it is not quiet";
}
