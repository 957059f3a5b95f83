#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "app/InputRecording.h"
#include "support/LogCapture.h"
#include "support/Succeeded.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

using app::LoadRecording;
using app::RecordedFrame;
using app::Recording;
using engine::InputEvent;
using Kind = engine::InputEvent::Kind;

namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string Header(int version = 1, uint64_t seed = 5) {
    return "{\"format\": \"orbcast-replay\", \"version\": " + std::to_string(version) +
           ", \"seed\": " + std::to_string(seed) + ", \"screen\": [720, 1280]}\n";
}

// A few seconds of a finger and some keys, with frame times of a window.
Recording Sample() {
    Recording r;
    r.seed = 5;
    r.screenWidth = 720;
    r.screenHeight = 1280;
    for (int i = 0; i < 90; ++i) {
        RecordedFrame f;
        f.seconds = i % 3 == 0 ? 1.0f / 60.0f : 0.0171234f + 0.001f * float(i % 5);
        if (i == 3) f.events.push_back(InputEvent::Pointer(Kind::PointerDown, {100.25f, 640}));
        if (i > 3 && i < 40)
            f.events.push_back(InputEvent::Pointer(Kind::PointerMove, {100.25f + i, 640.5f}));
        if (i == 40) f.events.push_back(InputEvent::Pointer(Kind::PointerUp, {140.25f, 640.5f}));
        // A second finger held beside the first.
        if (i == 20) f.events.push_back(InputEvent::Pointer(Kind::PointerDown, {600.0f, 200.0f}, 1));
        if (i == 30) f.events.push_back(InputEvent::Pointer(Kind::PointerUp, {610.0f, 205.0f}, 1));
        // A game controller's button and stick.
        if (i == 45) f.events.push_back(InputEvent::PadButtonEvent(Kind::PadDown, engine::PadButton::Start));
        if (i == 46) f.events.push_back(InputEvent::PadButtonEvent(Kind::PadUp, engine::PadButton::Start));
        if (i == 47) f.events.push_back(InputEvent::PadAxisEvent(engine::PadAxis::RightY, -0.4375f));
        if (i == 50) f.events.push_back(InputEvent::KeyEvent(Kind::KeyDown, engine::Key::Right));
        if (i == 80) f.events.push_back(InputEvent::KeyEvent(Kind::KeyUp, engine::Key::Right));
        if (i == 60) f.events.push_back(InputEvent::TextEvent("Zoë \"Z\"\n"));
        r.frames.push_back(f);
    }
    return r;
}

void Save(const std::filesystem::path& file, const Recording& r) {
    std::string text =
        "{\"format\": \"orbcast-replay\", \"version\": 2, \"seed\": " + std::to_string(r.seed) +
        ", \"screen\": [" + std::to_string(r.screenWidth) + ", " + std::to_string(r.screenHeight) + "]}\n";
    for (const auto& f : r.frames) text += app::FrameLine(f) + "\n";
    Write(file, text);
}

// The recording in `file`; one that cannot be read fails the test, saying why.
Recording Read(const std::filesystem::path& file) {
    engine::Result<Recording> read = LoadRecording(file);
    if (!read) {
        ADD_FAILURE() << read.Text();
        return {};
    }
    return std::move(read).Value();
}

void ExpectSameFrames(const std::vector<RecordedFrame>& a, const std::vector<RecordedFrame>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].seconds, b[i].seconds) << "durations read back exactly";
        ASSERT_EQ(a[i].events.size(), b[i].events.size());
        for (size_t k = 0; k < a[i].events.size(); ++k) {
            EXPECT_EQ(a[i].events[k].kind, b[i].events[k].kind);
            EXPECT_EQ(a[i].events[k].position, b[i].events[k].position);
            EXPECT_EQ(a[i].events[k].key, b[i].events[k].key);
            EXPECT_EQ(a[i].events[k].text, b[i].events[k].text);
            EXPECT_EQ(a[i].events[k].pointer, b[i].events[k].pointer);
            EXPECT_EQ(a[i].events[k].pad, b[i].events[k].pad);
            EXPECT_EQ(a[i].events[k].value, b[i].events[k].value);
        }
    }
}

}  // namespace

TEST(Replay, AFileReadsBackExactly) {
    testing_support::TempDir dir{"orbcast-replay"};
    const Recording r = Sample();
    Save(dir.Path() / "a.replay", r);
    const Recording back = Read(dir.Path() / "a.replay");
    EXPECT_EQ(back.seed, 5u);
    EXPECT_EQ(back.screenWidth, 720);
    EXPECT_EQ(back.screenHeight, 1280);
    ExpectSameFrames(back.frames, r.frames);
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(Replay, BrokenFilesAreClearErrorsNamingTheLine) {
    testing_support::TempDir dir{"orbcast-replay"};
    const std::string frame = "{\"dt\": 0.016}\n";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "empty, not an orbcast replay"},
        {"{\"format\": \"something\", \"version\": 1, \"seed\": 1}\n", ":1: not an orbcast replay"},
        {Header(3), ":1: recorded with replay format version 3; this orbcast reads versions 1 to 2"},
        // A further finger's number came with version 2, and only the pointers there are.
        {Header(1) + "{\"dt\": 0.016, \"events\": [[\"down\", 1, 2, 1]]}\n",
         ":2: a \"down\" event takes x and y: "},
        {Header(2) + "{\"dt\": 0.016, \"events\": [[\"down\", 1, 2, 4]]}\n", ":2: no pointer numbered 4"},
        {Header(1) + "{\"dt\": 0.016, \"events\": [[\"pad_down\", 1]]}\n",
         ":2: unknown event kind \"pad_down\""},
        {Header(2) + "{\"dt\": 0.016, \"events\": [[\"pad_down\", 11]]}\n",
         ":2: a \"pad_down\" event takes a controller button number"},
        {Header(2) + "{\"dt\": 0.016, \"events\": [[\"pad_axis\", 2, 1.5]]}\n",
         ":2: a stick axis value lies from -1 to 1"},
        {Header(2) + "{\"dt\": 0.016, \"events\": [[\"up\", 1, 2, 3, 4]]}\n",
         ":2: a \"up\" event takes x and y (and a pointer number)"},
        {Header(0), "version 0"},
        {"{\"format\": \"orbcast-replay\", \"seed\": 1}\n", ":1: the header gives no format version"},
        {"{\"format\": \"orbcast-replay\", \"version\": 1}\n", ":1: the header gives no seed"},
        {Header() + frame + "{\"dt\": 0.016, \n", ":3: not a line of JSON"},
        {Header() + frame + frame + "{\"events\": []}\n", ":4: a frame needs its duration"},
        {Header() + "{\"dt\": -1}\n", ":2: \"dt\" must be from 0 to 10 seconds"},
        {Header() + "{\"dt\": 0.016, \"events\": [[\"jump\", 1]]}\n", ":2: unknown event kind \"jump\""},
        {Header() + "{\"dt\": 0.016, \"events\": [[\"down\", 1]]}\n", ":2: a \"down\" event takes x and y"},
        {Header() + "{\"dt\": 0.016, \"events\": [[\"key_down\", 999]]}\n", ":2: no key numbered 999"},
        {Header() + "{\"dt\": 0.016, \"mouse\": 1}\n", ":2: unknown key \"mouse\""},
        // Outside bytes are quoted escaped, never echoed raw.
        {Header() + "{\"dt\": 0.016, \"m\\u001b[2J\": 1}\n", ":2: unknown key \"m\\x1B[2J\""},
        {Header() + "\x1b[31m{\n", ":2: not a line of JSON: \\x1B[31m{"},
        {"{\"format\": \"orbcast-replay\", \"version\": 4294967297, \"seed\": 1}\n",
         ":1: recorded with replay format version 4294967297"},
        {Header() + "[1, 2]\n", ":2: each line must be a JSON object"},
        // Numbers are judged as written, never wrapped into range.
        {Header() + "{\"dt\": 0.016, \"events\": [[\"key_down\", 4294967361]]}\n",
         ":2: no key numbered 4294967361"},
        {Header() + "{\"dt\": 0.016, \"events\": [[\"key_up\", -4294967231]]}\n",
         ":2: no key numbered -4294967231"},
        {Header() + "{\"dt\": 0.016, \"events\": [[\"down\", 1e39, 5]]}\n",
         ":2: x is beyond the range of numbers"},
        // A number no double holds: its line and where in the line it stands.
        {Header() + frame + "{\"dt\": 0.016, \"events\": [[\"move\", 1, 2], [\"down\", 1e400, 5]]}\n",
         ":3: events[1][1]: the number 1e400 is beyond the range of numbers"},
        {Header() + "{\"dt\": -1e400}\n", ":2: dt: the number -1e400 is beyond the range of numbers"},
        {"{\"format\": \"orbcast-replay\", \"version\": 1, \"seed\": 1, \"screen\": [4294968016, 1280]}\n",
         ":1: \"screen\" sides must be from 1 to 16384 pixels"},
        // Bounded: a hostile line is an error, not gigabytes.
        {Header() + "{\"dt\": 0.016, \"events\": [" + Repeated("[\"move\", 1, 1],", 4096) +
             "[\"move\", 1, 1]]}\n",
         ":2: a frame holds at most 4096 events, not 4097"},
        {Header() + frame + "{\"dt\": 0.016, \"pad\": \"" + std::string(1 << 20, 'x') + "\"}\n",
         ":3: the line is longer than 1048576 bytes"},
        // Found by fuzzing: quoting an event nested this deep in its error ran off the stack.
        {Header() + "{\"dt\": 0.016, \"events\": " + std::string(200000, '[') + std::string(200000, ']') +
             "}\n",
         ":2: arrays and objects nest more than 16 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(dir.Path() / "bad.replay", c.text);
        const engine::Result<Recording> read = LoadRecording(dir.Path() / "bad.replay");
        ASSERT_FALSE(read) << "read without an error";
        EXPECT_EQ(read.Kind(), engine::ErrorKind::Malformed);
        EXPECT_NE(read.Text().find("bad.replay"), std::string::npos) << read.Text();
        EXPECT_NE(read.Text().find(c.message), std::string::npos) << read.Text();
    }
    const engine::Result<Recording> missing = LoadRecording(dir.Path() / "missing.replay");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Kind(), engine::ErrorKind::NotFound);
    EXPECT_EQ(missing.Text(), (dir.Path() / "missing.replay").string() + ": cannot open the replay file");
    const engine::Result<Recording> folder = LoadRecording(dir.Path());
    ASSERT_FALSE(folder) << "a folder read as a replay";
    EXPECT_NE(folder.Text().find("is a folder, not a replay file"), std::string::npos) << folder.Text();
    // 4096 events in a frame, and a line just under the bound, are fine.
    Write(dir.Path() / "full.replay", Header() + "{\"dt\": 0.016, \"events\": [" +
                                          Repeated("[\"move\", 1, 1],", 4095) + "[\"move\", 1, 1]]}\n");
    EXPECT_EQ(Read(dir.Path() / "full.replay").frames.at(0).events.size(), 4096u);
}

// A replay feeds every frame's events with the frame's duration: recording the replay
// gives back the same file, and the run takes the recorded seed.
// A replay beyond 64 MiB is refused before any of it is read (the file is sparse here:
// its size is all there is of it).
TEST(Replay, AFileBeyondItsSizeBoundIsRefusedNamingTheLimit) {
    testing_support::TempDir dir("orbcast-replay-bound");
    const std::filesystem::path file = dir.Path() / "huge.replay";
    std::ofstream(file) << R"({"format": "orbcast-replay", "version": 1, "seed": 1})" << "\n";
    std::filesystem::resize_file(file, app::MAX_REPLAY_BYTES + 1);
    const engine::Result<Recording> read = app::LoadRecording(file);
    ASSERT_FALSE(read) << "read";
    EXPECT_NE(read.Text().find(file.string()), std::string::npos) << read.Text();
    EXPECT_NE(read.Text().find("64 MiB"), std::string::npos) << read.Text();
}

// A recording stops before it would pass its bound (64 MiB in a run, a few hundred bytes
// here): the run goes on, and the file is a whole replay of the frames before the stop.
TEST(Replay, ARecordingStopsAtItsSizeBoundAndStaysAReplay) {
    testing_support::TempDir dir("orbcast-record-bound");
    const std::filesystem::path file = dir.Path() / "bounded.replay";
    testing_support::TestGame game;
    app::InputRecorder& recorder = game.Scene().Service<app::InputRecorder>();
    recorder.SetLimit(400);
    ASSERT_TRUE(testing_support::Succeeded(recorder.Open(file, 7, 720, 1280)));
    game.Step(60);
    const int64_t frames = recorder.FramesWritten();
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 60) << "stopped at the bound";
    EXPECT_EQ(game.Log().Count("has reached the limit of 400 bytes"), 1) << game.Log().All();
    ASSERT_TRUE(testing_support::Succeeded(recorder.Close()));
    EXPECT_LE(std::filesystem::file_size(file), 400u);
    const app::Recording read = Read(file);
    EXPECT_EQ(int64_t(read.frames.size()), frames);
    EXPECT_EQ(read.seed, 7u);
}

TEST(Replay, AHeadlessReplayRecordedAgainIsTheSameRecording) {
    testing_support::LogCapture log;
    testing_support::TempDir dir{"orbcast-replay"};
    const Recording r = Sample();
    Save(dir.Path() / "in.replay", r);
    app::Options options;
    options.headless = true;
    options.dataDir = (dir.Path() / "data").string();
    options.replay = (dir.Path() / "in.replay").string();
    options.record = (dir.Path() / "out.replay").string();
    ASSERT_EQ(app::RunGame(options), 0) << log.All();
    Recording again = Read(options.record);
    EXPECT_EQ(again.seed, 5u);
    ExpectSameFrames(again.frames, r.frames);
    EXPECT_NE(log.All().find("orbcast started: seed 5"), std::string::npos);

    // --frames cuts the replay short, or runs on past its end with plain frames.
    for (int64_t frames : {30, 120}) {
        options.frames = frames;
        ASSERT_EQ(app::RunGame(options), 0) << log.All();
        again = Read(options.record);
        ASSERT_EQ(again.frames.size(), size_t(frames));
        std::vector<RecordedFrame> expected(r.frames.begin(),
                                            r.frames.begin() + std::min<int64_t>(frames, 90));
        expected.resize(size_t(frames));
        ExpectSameFrames(again.frames, expected);
    }
}

TEST(Replay, ABadReplayOrAnotherSeedStopsTheRunBeforeItStarts) {
    testing_support::LogCapture log;
    testing_support::TempDir dir{"orbcast-replay"};
    app::Options options;
    options.headless = true;
    options.dataDir = (dir.Path() / "data").string();
    options.replay = (dir.Path() / "in.replay").string();
    // A format version that the reader does not know makes the run fail with exit code 1.
    Write(options.replay, Header(7));
    EXPECT_EQ(app::RunGame(options), 1);
    Write(options.replay, Header(1, 5) + "{\"dt\": 0.0166}\n");
    // The file is now good, but its header says seed 5: a different seed on the command line is a
    // conflict, not an override.
    options.seed = 6;
    EXPECT_EQ(app::RunGame(options), 1);
    // This has to come before the last run, which succeeds and would log the start line.
    EXPECT_EQ(log.All().find("orbcast started"), std::string::npos) << "nothing ran";
    // Naming the seed is allowed as long as it agrees with the recording.
    options.seed = 5;
    EXPECT_EQ(app::RunGame(options), 0) << log.All();
}

// A replay is judged whole before anything plays (a bad last line stops the run before
// its first frame), and then read a frame at a time as it plays: what the player gets is
// the file's line at that moment, and a file cut short since is an error, not a frame
// made up.
TEST(Replay, AReplayIsCheckedWholeBeforeItPlaysThenReadAFrameAtATime) {
    testing_support::TempDir dir{"orbcast-replay"};
    const std::filesystem::path file = dir.Path() / "in.replay";
    const std::string frame = "{\"dt\": 0.0100}\n";
    {
        Write(file, Header(1, 5) + frame + frame + frame + frame + "{\"dt\": 0.0100, \"x\": 1}\n");
        app::ReplayReader reader;
        const engine::Result<void> opened = reader.Open(file);
        ASSERT_FALSE(opened) << "the last line is judged before the first plays";
        EXPECT_EQ(opened.Kind(), engine::ErrorKind::Malformed);
    }
    // Far more frames than a read buffer holds.
    constexpr int frames = 4000, changed = 3000, cut = 3500;
    std::string text = Header(1, 5);
    for (int i = 0; i < frames; ++i) text += frame;
    Write(file, text);
    app::ReplayReader reader;
    ASSERT_TRUE(testing_support::Succeeded(reader.Open(file)));
    EXPECT_EQ(reader.Seed(), 5u);
    EXPECT_EQ(reader.FrameCount(), frames);
    RecordedFrame got;
    ASSERT_TRUE(testing_support::Succeeded(reader.Next(got)));
    EXPECT_FLOAT_EQ(got.seconds, 0.01f);
    {
        // A later frame rewritten in place, byte for byte as long.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(Header(1, 5).size() + size_t(changed) * frame.size()));
        f << "{\"dt\": 0.0200}\n";
    }
    for (int i = 1; i <= changed; ++i) ASSERT_TRUE(testing_support::Succeeded(reader.Next(got))) << i;
    EXPECT_FLOAT_EQ(got.seconds, 0.02f) << "read as it is asked for, not kept from the check";
    std::filesystem::resize_file(file, Header(1, 5).size() + size_t(cut) * frame.size());
    int more = 0;
    engine::Result<void> read = engine::Ok();
    while (more < frames && (read = reader.Next(got))) ++more;
    ASSERT_FALSE(read) << "frames read past the end";
    EXPECT_EQ(read.Kind(), engine::ErrorKind::Malformed);
    EXPECT_NE(read.Text().find("changed while it was replayed"), std::string::npos) << read.Text();
    EXPECT_EQ(more, cut - changed - 1);

    // The game: a replay whose last line is broken plays no frame.
    testing_support::LogCapture log;
    app::Options options;
    options.headless = true;
    options.dataDir = (dir.Path() / "data").string();
    options.replay = file.string();
    Write(file, Header(1, 5) + frame + frame + "{\"dt\": 0.0100, \"x\": 1}\n");
    EXPECT_EQ(app::RunGame(options), 1);
    EXPECT_EQ(log.All().find("orbcast started"), std::string::npos) << "nothing ran";
}
