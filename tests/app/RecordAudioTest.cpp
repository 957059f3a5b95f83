#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "engine/audio/AudioClip.h"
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
