/*
 * Plays sounds by name through audio sources it creates on its own object. Awake registers the
 * manager, then walks both tables, giving each entry a source and filling the name maps; until
 * that has run, a lookup by name finds nothing. A request for an effect or a track goes from name
 * to entry to source, cancels the fades running there and then sets the volume, plays or fades.
 * The level and menu switches loop over the music table and hand the work to PlayMusic and
 * StopMusic.
 */
#include "game/audio/AudioManager.h"

#include <stdexcept>

#include "engine/audio/AudioTweens.h"
#include "engine/core/Scene.h"
#include "game/core/RootManager.h"

namespace game {

using engine::AudioSource;

// The maps are left out on purpose: their pointers lead into the tables of the object copied from,
// not into this one's.
AudioManager::AudioManager(const AudioManager& o)
    : Component(o), sfxClips(o.sfxClips), mainSounds(o.mainSounds) {}

void AudioManager::Awake() {
    RootManager::audioManager = this;
    RootManager::sounds = engine::Ref<Sounds>(this, LifeToken());
    SetupSources();
}

AudioSource& AudioManager::AddSource() {
    auto& s = Object().AddComponent<AudioSource>();
    s.playOnAwake = false;
    return s;
}

void AudioManager::SetupSources() {
    _mainSfxSource = AddSource();
    for (auto& entry : sfxClips) {
        // The map keeps addresses inside the vector, so the table must not grow or be reordered
        // after this.
        SfxSources[entry.clipName] = &entry;
        // Pitch belongs to the source, so an entry that changes it needs its own; on the shared
        // source it would carry over to other effects.
        if (entry.randomizePitch || entry.usingPitch) {
            AudioSource& s = AddSource();
            s.clip = entry.audioClip;
            s.volume = entry.clipVolume;
            entry.mySource = s;
        } else {
            entry.mySource = _mainSfxSource;
        }
    }
    for (auto& entry : mainSounds) {
        MusicSources[entry.clipName] = &entry;
        AudioSource& s = AddSource();
        s.playOnAwake = entry.autoPlay;
        s.loop = entry.loop;
        s.clip = entry.soundClip;
        s.volume = entry.clipVolume;
        entry.mySource = s;
        if (entry.autoPlay) s.Play();
    }
    AudioSource& steps = AddSource();
    footStepSource = steps;
    // This lookup needs the map filled by the first loop. Footsteps get a further source, so
    // PlaySfx or StopSfx on the same entry leaves the walking sound alone.
    auto footsteps = SfxSources.find("Footsteps");
    if (footsteps == SfxSources.end())
        throw std::out_of_range("AudioManager: no effect entry named \"Footsteps\" for the footstep source");
    steps.clip = footsteps->second->audioClip;
    steps.volume = footsteps->second->clipVolume;
}

void AudioManager::PlaySfx(const std::string& clipName, float pitch, bool fadeIn, float fadeInDuration) {
    auto it = SfxSources.find(clipName);
    if (it == SfxSources.end()) return;
    const SfxClipsClass& entry = *it->second;
    AudioSource* source = entry.mySource.Get();
    if (!source) return;
    // A fade-out left by StopSfx ends in Stop(), which would cut off the sound about to start.
    KillFades(*source);
    // The shared source still holds the clip of the last effect played on it, so the clip is set
    // on each play.
    source->clip = entry.audioClip;
    source->volume = entry.clipVolume;
    if (fadeIn) {
        source->volume = 0.0f;
        FadeVolume(*source, entry.clipVolume, fadeInDuration, false);
    }
    if (entry.randomizePitch) {
        // With randomizeRange 0.15 the pitch lies between 0.85 and 1.15. This rule comes first, so
        // an entry with both flags ignores the caller's pitch.
        source->pitch = Scene().Random().Range(1.0f - entry.randomizeRange, 1.0f + entry.randomizeRange);
    } else if (entry.usingPitch) {
        source->pitch = pitch;
    }
    if (entry.shouldNotSpam) {
        source->Play();
    } else {
        source->PlayOneShot(source->clip);
    }
}

void AudioManager::StopSfx(const std::string& clipName) {
    auto it = SfxSources.find(clipName);
    if (it == SfxSources.end()) return;
    AudioSource* source = it->second->mySource.Get();
    if (!source) return;
    KillFades(*source);
    FadeVolume(*source, 0.0f, 0.25f, true);
}

void AudioManager::PlayMusic(const std::string& musicName, float fadeInDuration) {
    auto it = MusicSources.find(musicName);
    if (it == MusicSources.end()) return;
    const MainSoundsClass& entry = *it->second;
    AudioSource* source = entry.mySource.Get();
    if (!source) return;
    KillFades(*source);
    // Silence comes before Play(), so the track is not heard at its old volume before the fade
    // begins.
    source->volume = 0.0f;
    source->Play();
    FadeVolume(*source, entry.clipVolume, fadeInDuration, false);
}

void AudioManager::StopMusic(const std::string& musicName, float fadeOutDuration) {
    auto it = MusicSources.find(musicName);
    if (it == MusicSources.end()) return;
    AudioSource* source = it->second->mySource.Get();
    if (!source) return;
    KillFades(*source);
    FadeVolume(*source, 0.0f, fadeOutDuration, true);
}

void AudioManager::PlayFootSteps() {
    if (AudioSource* s = footStepSource.Get(); s && !s->IsPlaying()) s->Play();
}

void AudioManager::StopFootSteps() {
    if (AudioSource* s = footStepSource.Get(); s && s->IsPlaying()) s->Stop();
}

// The music switches go through the tracks in table order, each name once (the entry
// the name stands for).
void AudioManager::OnLevelStart() {
    for (const auto& entry : mainSounds)
        if (MusicSources[entry.clipName] == &entry && entry.mainMenuOnly) StopMusic(entry.clipName, 0.65f);
    // This follows the loop so that a fade-out just started on "MainGame" itself would be
    // cancelled by PlayMusic.
    PlayMusic("MainGame", 0.25f);
}

void AudioManager::OnLevelEnd() {
    StopFootSteps();
    for (const auto& entry : mainSounds) {
        if (MusicSources[entry.clipName] != &entry || entry.alwaysOn) continue;
        if (entry.mySource && entry.mySource->IsPlaying()) StopMusic(entry.clipName, 2.0f);
    }
}

void AudioManager::OnMainMenu() {
    for (const auto& entry : mainSounds) {
        if (MusicSources[entry.clipName] != &entry) continue;
        // Tested before alwaysOn, which defaults to true, so a menu track with both flags still
        // fades in.
        if (entry.mainMenuOnly) {
            PlayMusic(entry.clipName, 0.65f);
        } else if (!entry.alwaysOn) {
            StopMusic(entry.clipName, 0.65f);
        }
    }
}

void AudioManager::SetMusicOn(bool on) {
    musicOn_ = on;
    for (const auto& entry : mainSounds)
        if (AudioSource* source = entry.mySource.Get()) source->mute = !on;
}

void AudioManager::KillFades(AudioSource& source) {
    Scene().Tweens().Kill(source);
}

void AudioManager::FadeVolume(AudioSource& source, float to, float seconds, bool stopAtEnd) {
    engine::Tween fade = engine::TweenVolume(Scene().Tweens(), source, to, seconds);
    if (stopAtEnd)
        fade.OnComplete([s = engine::Ref<AudioSource>(source)] {
            if (s) s->Stop();
        });
}

}  // namespace game
