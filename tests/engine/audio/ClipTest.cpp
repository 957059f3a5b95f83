/*
 * Checks how sounds get from bytes on disk to an AudioClip: reading and writing WAV, resolving a
 * clip field from a resource path, and keeping rendered descriptors in a cache folder. The WAV
 * test works on byte strings built by the helpers here, while the others write assets into a
 * temporary directory and load them through a Resources store. The cache tests change the kept
 * file or the descriptor between loads, so the samples that come back show where they came from.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Template.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

using engine::AudioClip;

namespace {
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
// Writes the value low byte first, as WAV needs on any host: 22050 is 0x5622 and becomes 22 56 00
// 00. The braces build the string from chars, so zero bytes stay in it.
std::string Le32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Le16(uint16_t v) {
    return {char(v), char(v >> 8)};
}
// Builds a WAV whose header fields can be set to values the loader has to refuse. For 1 channel of
// 16 bits the header says 44100 bytes a second and 2 bytes a frame.
std::string Wav(uint16_t format, uint16_t channels, uint16_t bits, const std::string& data,
                bool withData = true) {
    std::string fmt = Le16(format) + Le16(channels) + Le32(22050) + Le32(22050 * channels * bits / 8) +
                      Le16(uint16_t(channels * bits / 8)) + Le16(bits);
    std::string body = "WAVE" + std::string("fmt ") + Le32(16) + fmt;
    // The size field says 3 though the chunk takes up 4 data bytes, so a reader that skips by the
    // size alone would look for the next chunk one byte early.
    body += "LIST" + Le32(3) + "abc" + std::string(1, '\0');  // an odd-sized chunk to skip, padded
    if (withData) body += "data" + Le32(uint32_t(data.size())) + data;
    // The outer size counts everything after itself: with 4 bytes of data that is 4 + 24 + 12 + 12
    // = 52.
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}
}  // namespace

TEST(AudioClipFiles, WavRoundTripAndBadFiles) {
    AudioClip stereo(22050, 2, {1, -2, 300, -32768, 32767, 0});
    AudioClip back = AudioClip::FromWav(stereo.ToWav(), "x.wav");
    EXPECT_EQ(back.SampleRate(), 22050);
    EXPECT_EQ(back.Channels(), 2);
    EXPECT_EQ(back.FrameCount(), 3u);
    EXPECT_EQ(back.Samples(), stereo.Samples());

    AudioClip skipped = AudioClip::FromWav(Wav(1, 1, 16, Le16(7) + Le16(uint16_t(-7))), "y.wav");
    EXPECT_EQ(skipped.Samples(), (std::vector<int16_t>{7, -7}));

    struct Case {
        std::string bytes;
        const char* error;
    };
    // The format 3 case also has 32-bit samples, which are not supported either, yet it expects
    // the format message, so the format has to be checked before the sample width.
    const Case cases[] = {
        {"hello", "bad.wav: not a WAV file"},
        {Wav(3, 1, 32, "abcd"), "bad.wav: only PCM WAV files are supported (format 3)"},
        {Wav(1, 1, 8, "ab"), "only 16-bit samples are supported, this file has 8"},
        {Wav(1, 3, 16, "abcdef"), "only mono or stereo is supported, this file has 3 channels"},
        {Wav(1, 1, 16, "", false), "no data chunk"},
    };
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf([&] { (void)AudioClip::FromWav(c.bytes, "bad.wav"); }).find(c.error),
                  std::string::npos)
            << c.error;
}

// A clip field takes any kind of sound by its resource path, and a missing one says
// which file and field asked for it.
TEST(AudioClipFiles, ClipFieldsLoadEveryKind) {
    game::RegisterGameTypes();
    testing_support::TempDir dir{"orbcast-audio"};
    dir.Write("Audio/Blip.sfx.json", R"({"layers": [{"frequency": 880, "envelope": {"hold": 0.05}}]})");
    dir.Write("Audio/Tune.music.json", R"({"bars": 1, "beatsPerBar": 1, "stepsPerBeat": 2,
        "instruments": {"i": {}}, "tracks": [{"instrument": "i", "bars": ["C4 E4"]}]})");
    std::string wav = AudioClip(8000, 1, std::vector<int16_t>(800, 100)).ToWav();
    dir.Write("Audio/Rec.wav", wav);
    dir.Write("Prefabs/Band.prefab.json", R"({"name": "Band", "components": [
        {"type": "AudioSource", "clip": "res:Audio/Blip", "playOnAwake": false},
        {"type": "AudioSource", "clip": "res:Audio/Tune", "playOnAwake": false},
        {"type": "AudioSource", "clip": "res:Audio/Rec", "playOnAwake": false, "volume": 0.5, "loop": true}]})");
    dir.Write("Prefabs/Broken.prefab.json",
              R"({"name": "Broken", "components": [{"type": "AudioSource", "clip": "res:Audio/Nothing"}]})");

    engine::Resources store(dir.Path());
    engine::Scene scene;
    auto& band = scene.Instantiate(*store.Load<engine::Template>("Prefabs/Band"));
    auto sources = band.GetComponentsInChildren<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 3u);
    // The descriptor gives only the hold; the other two terms are defaults, so changing those
    // moves this sum of 0.105 s.
    EXPECT_NEAR(sources[0]->clip->Duration(), 0.005 + 0.05 + 0.05, 1e-4);  // attack, hold, release
    EXPECT_NEAR(sources[1]->clip->Duration(), 0.5, 1e-6);                  // one beat at 120 bpm
    EXPECT_EQ(sources[2]->clip->SampleRate(), 8000);
    EXPECT_TRUE(sources[2]->loop);
    EXPECT_EQ(engine::LoadAudioClip(store, "Audio/Blip").Get(), sources[0]->clip.Get())
        << "loaded once, shared";

    // The clip is looked up while the template loads, not when it is instantiated, so the error
    // comes from Load itself.
    std::string e = ErrorOf([&] { (void)store.Load<engine::Template>("Prefabs/Broken"); });
    EXPECT_NE(
        e.find("Broken.prefab.json: components[0].clip: resource not found: no sound Audio/Nothing.sfx.json"),
        std::string::npos)
        << e;
    EXPECT_THROW((void)engine::LoadAudioClip(store, "Audio/Nothing"), engine::ResourceNotFound);
}

// With a cache folder, a descriptor renders once and later stores read the kept clip;
// an edited descriptor renders afresh, and a damaged kept file is rendered again.
TEST(AudioClipFiles, SynthesisedClipsAreKeptBetweenRuns) {
    game::RegisterGameTypes();
    testing_support::TempDir dir{"orbcast-synth-cache"};
    const auto cache = dir.Path() / "cache";
    // The cache folder is a global setting. The destructor clears it even when an ASSERT leaves
    // the test early, and since `use` is declared after `dir`, it is destroyed first, while the
    // directory object still exists.
    struct UseCache {
        explicit UseCache(const std::filesystem::path& f) { engine::SetSynthCacheFolder(f); }
        ~UseCache() { engine::SetSynthCacheFolder({}); }
    } use(cache);
    auto kept = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(cache)) files.push_back(e.path());
        return files;
    };
    dir.Write("Audio/Blip.sfx.json", R"({"layers": [{"frequency": 880, "envelope": {"hold": 0.05}}]})");
    // Uses a new store for each call, so a clip shared inside an earlier store can't answer, and
    // returns a copy of the samples that outlives the store.
    auto load = [&] {
        engine::Resources store(dir.Path());
        return engine::LoadAudioClip(store, "Audio/Blip")->Samples();
    };
    const auto rendered = load();
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(load(), rendered);

    // The kept file is what a later load reads.
    const auto file = kept()[0];
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next load. The descriptor would never render just these three samples, so getting them
    // back proves the file was read.
    std::ofstream(file, std::ios::binary) << AudioClip(44100, 1, {5, 6, 7}).ToWav();
    EXPECT_EQ(load(), (std::vector<int16_t>{5, 6, 7}));

    std::ofstream(file, std::ios::binary) << "damaged";
    EXPECT_EQ(load(), rendered);
    EXPECT_EQ(load(), rendered) << "rewritten";

    dir.Write("Audio/Blip.sfx.json", R"({"layers": [{"frequency": 660, "envelope": {"hold": 0.05}}]})");
    EXPECT_NE(load(), rendered);
    // The edited descriptor gets a file of its own and the earlier one stays.
    EXPECT_EQ(kept().size(), 2u);
}

// Files read whole are bounded by size, not by trust: a resource beyond 16 MiB is refused
// naming the file and the limit, and a kept clip padded beyond its bound is rendered
// again and replaced, not read. The padding is sparse: nothing of it is written.
TEST(SynthCache, FilesBeyondTheirSizeBoundAreNotRead) {
    game::RegisterGameTypes();
    testing_support::TempDir dir{"orbcast-bounds"};
    const auto cache = dir.Path() / "cache";
    struct UseCache {
        explicit UseCache(const std::filesystem::path& f) { engine::SetSynthCacheFolder(f); }
        ~UseCache() { engine::SetSynthCacheFolder({}); }
    } use(cache);
    dir.Write("Audio/Blip.sfx.json", R"({"layers": [{"frequency": 880, "envelope": {"hold": 0.05}}]})");
    auto load = [&] {
        engine::Resources store(dir.Path());
        return engine::LoadAudioClip(store, "Audio/Blip")->Samples();
    };
    const auto rendered = load();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(cache)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // Growing a file keeps its leading bytes, so the WAV header is still intact and the size is
    // what gives the file away.
    std::filesystem::resize_file(files[0], std::uintmax_t(1) << 30);  // padded to 1 GiB
    EXPECT_EQ(load(), rendered);
    EXPECT_LE(std::filesystem::file_size(files[0]), engine::SYNTH_CACHE_MAX_BYTES) << "replaced";

    dir.Write("Audio/Huge.sfx.json", "{}");
    std::filesystem::resize_file(dir.Path() / "Audio/Huge.sfx.json", engine::Resources::MAX_FILE_BYTES + 1);
    engine::Resources store(dir.Path());
    try {
        (void)engine::LoadAudioClip(store, "Audio/Huge");
        FAIL() << "a file beyond the bound was read";
    } catch (const engine::AssetError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Huge.sfx.json"), std::string::npos) << what;
        EXPECT_NE(what.find("16 MiB"), std::string::npos) << what;
    }
}
