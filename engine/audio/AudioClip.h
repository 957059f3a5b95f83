#pragma once
// A sound clip: 16-bit PCM samples, mono or stereo (interleaved left, right), at any
// sample rate. Clips are resources: loaded from .wav files or synthesised at load from
// .sfx.json and .music.json descriptors, then shared by every source that plays them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/OutputFile.h"
#include "engine/core/Result.h"

namespace engine {

class AudioClip {
public:
    AudioClip() = default;
    // `samples` holds frameCount × channels values; channels is 1 or 2.
    AudioClip(int sampleRate, int channels, std::vector<int16_t> samples);

    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    // Sample frames (one value per channel each).
    size_t FrameCount() const { return channels_ ? samples_.size() / size_t(channels_) : 0; }
    // Seconds at pitch 1.
    double Duration() const { return sampleRate_ ? double(FrameCount()) / sampleRate_ : 0.0; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    // The largest absolute sample, 0 to 32768.
    int Peak() const;

    // Parses a RIFF/WAVE file of 16-bit PCM, mono or stereo. Throws AssetError
    // "<where>: <what is wrong>" on anything else.
    static AudioClip FromWav(std::string_view bytes, const std::string& where);
    // The clip as the bytes of a WAV file.
    std::string ToWav() const;

private:
    int sampleRate_ = 44100;
    int channels_ = 1;
    std::vector<int16_t> samples_;
};

// Clips synthesised from descriptors are kinds of their own in the resource store
// (one per suffix); a clip field reads any of them as an AudioClip.
class SfxClip : public AudioClip {
public:
    using AudioClip::AudioClip;
    explicit SfxClip(AudioClip c) : AudioClip(std::move(c)) {}
};
class MusicClip : public AudioClip {
public:
    using AudioClip::AudioClip;
    explicit MusicClip(AudioClip c) : AudioClip(std::move(c)) {}
};

// Adds the three sound kinds (.wav, .sfx.json, .music.json) to every resource store.
void RegisterAudioKinds();

// Where synthesised clips are kept between runs (a folder of the user's data); empty,
// the default, renders every descriptor at each load. A kept clip is named by a hash of
// its descriptor's text and of this build of the synthesiser, so an edited descriptor
// or a rebuilt synthesiser renders afresh; a kept file that does not read back is
// rendered and written again. Writing is best effort: a folder that cannot be written
// only costs the rendering time. The cache gives way to the saved game: a clip is not
// kept when the disk would be left with less than SYNTH_CACHE_RESERVE bytes free.
void SetSynthCacheFolder(std::filesystem::path folder);
inline constexpr uint64_t SYNTH_CACHE_RESERVE = 8ull << 20;
// A kept clip larger than this (16 MiB, minutes of sound) is not read but rendered again.
inline constexpr uint64_t SYNTH_CACHE_MAX_BYTES = 16ull << 20;
// Deletes every kept clip (they are rendered again when next loaded), to free the disk
// for something that cannot be rebuilt. Returns the bytes freed.
uint64_t ClearSynthCache();

// Loads the sound at resource path `path`, whichever kind it is: "<path>.sfx.json",
// "<path>.music.json" or "<path>.wav", in that order. Throws ResourceNotFound when
// none exists, AssetError when the file is broken.
Res<AudioClip> LoadAudioClip(Resources& resources, std::string_view path);

// Writes 16-bit PCM to a WAV file as it comes, and fixes the header's sizes at Close
// (or destruction), so a long recording never sits in memory.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    // The error names the file.
    Result<void> Open(const std::filesystem::path& file, int sampleRate, int channels);
    // Appends interleaved samples in -1…1 (clipped to 16 bits).
    void Append(const float* samples, size_t count);
    void Append(const int16_t* samples, size_t count);
    // Finishes the file (nothing to do when none is open).
    Result<void> Close();
    bool IsOpen() const { return file_.IsOpen(); }
    size_t SamplesWritten() const { return written_; }

private:
    OutputFile file_;  // moved over the target when it is finished
    int sampleRate_ = 44100;
    int channels_ = 1;
    size_t written_ = 0;
    std::filesystem::path path_;
};

}  // namespace engine

// A clip field in a template ("res:Audio/Sfx/Jump") takes any kind of sound.
template <>
struct engine::FieldCodec<engine::Res<engine::AudioClip>> {
    static constexpr bool hasRefs = false;
    static void Read(engine::Res<engine::AudioClip>& v, engine::JsonView j, engine::LoadContext& ctx);
};
