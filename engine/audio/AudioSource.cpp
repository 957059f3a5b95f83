/*
 * Lets a component start and stop voices in the scene's AudioSystem while holding only their ids.
 * The system is looked up on first use and remembered, so a source that never played has nothing
 * to stop. Ids may outlive their sounds; the system is asked whether each one still plays.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute) {}

AudioSource::~AudioSource() {
    // Voices keep a raw pointer to their owner and read its settings each frame, so they must be
    // released before it goes.
    if (system_) Stop();
}

AudioSystem* AudioSource::System() {
    if (!system_ && InScene()) system_ = &Scene().Audio();
    return system_;
}

// Drops the ids without stopping anything; AudioSystem calls this when it closes its output.
void AudioSource::Forget() {
    main_ = {};
    shots_.clear();
}

void AudioSource::Play() {
    AudioSystem* audio = System();
    if (!audio || !IsActiveAndEnabled()) return;
    audio->Stop(main_);
    main_ = audio->Start(*this, clip, 1.0f, true);
    if (main_) ++started_;
}

void AudioSource::PlayOneShot(const Res<AudioClip>& sound, float volumeScale) {
    AudioSystem* audio = System();
    if (!audio || !IsActiveAndEnabled()) return;
    // Prunes finished one-shots here, so the list does not grow with every sound ever played.
    std::erase_if(shots_, [audio](VoiceId v) { return !audio->IsPlaying(v); });
    if (VoiceId v = audio->Start(*this, sound, volumeScale, false)) {
        shots_.push_back(v);
        ++started_;
    }
}

void AudioSource::Stop() {
    if (!system_) return;
    system_->Stop(main_);
    for (VoiceId v : shots_) system_->Stop(v);
    Forget();
}

bool AudioSource::IsPlaying() const {
    if (!system_) return false;
    if (system_->IsPlaying(main_)) return true;
    return std::any_of(shots_.begin(), shots_.end(), [this](VoiceId v) { return system_->IsPlaying(v); });
}

double AudioSource::PlaybackTime() const {
    return system_ ? system_->PlaybackTime(main_) : 0.0;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
