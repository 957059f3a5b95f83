#pragma once
// A sound emitter on a scene object: one clip played with Play (restarting it), any
// number of overlapping one-shots with PlayOneShot, all stopped by Stop. Sounds are
// not positional: every source is heard at the listener.
//
// Volume, pitch and loop changes reach the sounds already playing at the end of the
// frame (and at once through Play and PlayOneShot). Disabling the source stops it.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource final : public Component {
public:
    Res<AudioClip> clip;      // what Play plays
    float volume = 1.0f;      // 0…1, multiplies the clip and every one-shot
    float pitch = 1.0f;       // playback speed: 2 is an octave up and twice as fast; 0 or more
    bool loop = false;        // Play loops the clip until stopped
    bool playOnAwake = true;  // plays the clip whenever the source becomes enabled
    bool mute = false;        // silent while set: its sounds go on playing unheard

    AudioSource() = default;
    AudioSource(const AudioSource& o);  // copies the settings, not the sounds playing
    ~AudioSource() override;

    // Plays `clip` from the beginning; if it was playing it restarts (one-shots go on).
    void Play();
    // Plays `sound` once more, overlapping whatever plays on this source.
    void PlayOneShot(const Res<AudioClip>& sound, float volumeScale = 1.0f);
    // Stops the clip and every one-shot.
    void Stop();
    // Whether anything (the clip or a one-shot) is still playing.
    bool IsPlaying() const;
    // Seconds into the clip started by Play (0 when it is not playing).
    double PlaybackTime() const;
    // Sounds started on this source so far (by Play and PlayOneShot), with or without
    // a sound device: what a sound meter or a test counts.
    uint64_t StartedCount() const { return started_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<AudioSource>& f) {
        f.Add("clip", &AudioSource::clip)
            .Add("volume", &AudioSource::volume)
            .Add("pitch", &AudioSource::pitch)
            .Add("loop", &AudioSource::loop)
            .Add("playOnAwake", &AudioSource::playOnAwake)
            .Add("mute", &AudioSource::mute);
    }

private:
    friend class AudioSystem;
    AudioSystem* System();
    void Forget();

    AudioSystem* system_ = nullptr;
    VoiceId main_;
    std::vector<VoiceId> shots_;
    uint64_t started_ = 0;
};

}  // namespace engine
