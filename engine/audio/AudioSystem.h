#pragma once
// The scene's sound output (OpenAL Soft). Scene::Audio() creates it on first use.
//
// Output, chosen when the first sound needs it:
//   - a window: the default sound device; if none opens, silence (logged once);
//   - headless: silence (logged once);
//   - OpenLoopback(): the loopback device, which mixes in step with game time — each
//     frame renders that frame's duration of samples into Captured(), so tests can
//     measure what was played and --record-audio can write it to a WAV. The summed mix
//     goes through a BusLimiter first: no sample beyond -1 dBFS, none clipped, and a mix
//     below that passes untouched. A sound device uses OpenAL's own output limiter.
// Silent output still keeps time: a sound "plays" for its clip's length at its pitch,
// so AudioSource::IsPlaying answers the same with or without a device.
//
// All calls on the main thread. Voices are mixed at the end of each frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Result.h"
#include "engine/core/Scene.h"

namespace engine {

class AudioSource;

// One sound started on a source; generation-checked so a stale id reads as stopped.
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
};

class AudioSystem final : public SceneService {
public:
    enum class Output { Unopened, Silent, Device, Loopback };

    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Sends the mix to the loopback device from now on (sounds playing are stopped).
    // `channels` is 1 or 2.
    Result<void> OpenLoopback(int sampleRate = 44100, int channels = 1);
    // The output in use (opening it now if no sound has needed it yet).
    Output GetOutput();
    int OutputRate() const;
    int OutputChannels() const;

    // Loopback mix since the last TakeCaptured: interleaved samples, -1…1 full scale.
    const std::vector<float>& Captured() const;
    std::vector<float> TakeCaptured();

    // The global listener volume, 0…1 (clamped); multiplies every sound.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return listenerVolume_; }

    // Voices currently playing, on every source.
    size_t PlayingVoiceCount() const;

    void RunPhase(FramePhase phase, float dt) override;

    // ---- for AudioSource ------------------------------------------------------------
    // Starts `clip` for `owner` from the beginning. A main voice follows the source's
    // loop flag; a one-shot never loops. Returns no voice when the clip is empty.
    VoiceId Start(AudioSource& owner, const Res<AudioClip>& clip, float volumeScale, bool main);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    // Seconds into the clip (at the clip's own rate), 0 when stopped.
    double PlaybackTime(VoiceId voice) const;
    // Applies the owner's volume, pitch and loop flag to its voices now.
    void Apply(AudioSource& owner);

private:
    struct Impl;
    void EnsureOutput();
    void MixFrame(float seconds);
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    float listenerVolume_ = 1.0f;
};

}  // namespace engine
