#pragma once
// Every sound effect and music track of the game, played by name. The two tables are
// configured in the AudioManager template; at creation the manager builds the audio
// sources the entries need (all on its own object), and callers then ask for a sound
// by name. A name without an entry plays nothing and reports nothing.
//
// Effects without a pitch rule share one source (`_mainSfxSource`); an effect with
// `randomizePitch` or `usingPitch` has a source of its own, as has every music track
// and the footsteps. Fades are tweens on the source's volume, killed before every new
// play or stop so an older fade never overrides the new volume.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/core/Sounds.h"

namespace game {

// One effect entry.
struct SfxClipsClass {
    std::string clipName = "SFX Name";
    engine::Res<engine::AudioClip> audioClip;
    float clipVolume = 1.0f;                    // 0…1
    bool randomizePitch = false;                // a random pitch on every play
    bool usingPitch = false;                    // the caller's pitch is applied
    float randomizeRange = 0.15f;               // half-width of the random pitch range around 1
    engine::Ref<engine::AudioSource> mySource;  // assigned at start-up
    bool shouldNotSpam = false;                 // a new play restarts the sound instead of overlapping it

    static void Reflect(engine::Fields<SfxClipsClass>& f) {
        f.Add("clipName", &SfxClipsClass::clipName)
            .Add("audioClip", &SfxClipsClass::audioClip)
            .Add("clipVolume", &SfxClipsClass::clipVolume)
            .Add("randomizePitch", &SfxClipsClass::randomizePitch)
            .Add("usingPitch", &SfxClipsClass::usingPitch)
            .Add("randomizeRange", &SfxClipsClass::randomizeRange)
            .Add("mySource", &SfxClipsClass::mySource)
            .Add("shouldNotSpam", &SfxClipsClass::shouldNotSpam);
    }
};

// One music entry.
struct MainSoundsClass {
    std::string clipName = "Music Name";
    engine::Res<engine::AudioClip> soundClip;
    float clipVolume = 1.0f;                    // full volume of the track
    engine::Ref<engine::AudioSource> mySource;  // its own source, assigned at start-up
    bool autoPlay = true;                       // starts playing at start-up
    bool loop = true;
    bool alwaysOn = true;       // never stopped by the level and menu switches
    bool mainMenuOnly = false;  // plays on the main menu only

    static void Reflect(engine::Fields<MainSoundsClass>& f) {
        f.Add("clipName", &MainSoundsClass::clipName)
            .Add("soundClip", &MainSoundsClass::soundClip)
            .Add("clipVolume", &MainSoundsClass::clipVolume)
            .Add("mySource", &MainSoundsClass::mySource)
            .Add("autoPlay", &MainSoundsClass::autoPlay)
            .Add("loop", &MainSoundsClass::loop)
            .Add("alwaysOn", &MainSoundsClass::alwaysOn)
            .Add("mainMenuOnly", &MainSoundsClass::mainMenuOnly);
    }
};

class AudioManager final : public engine::Component, public Sounds {
public:
    std::vector<SfxClipsClass> sfxClips;
    std::vector<MainSoundsClass> mainSounds;
    engine::Ref<engine::AudioSource> footStepSource;
    // Entries by clipName, filled at start-up (a later entry of a name replaces an
    // earlier one); they point into the tables above.
    std::unordered_map<std::string, SfxClipsClass*> SfxSources;
    std::unordered_map<std::string, MainSoundsClass*> MusicSources;
    engine::Ref<engine::AudioSource> _mainSfxSource;

    AudioManager() = default;
    // A copy (from the template) takes the tables; the sources are built by its Awake.
    AudioManager(const AudioManager& o);

    // Registers in RootManager, then SetupSources. Without an effect named "Footsteps"
    // it throws at the very end (the footstep source then has no clip).
    void Awake() override;

    // Plays an effect: pitch is used only by entries with `usingPitch`; with `fadeIn`
    // the volume rises from 0 to the entry's volume over `fadeInDuration` seconds.
    void PlaySfx(const std::string& clipName, float pitch = 1.0f, bool fadeIn = false,
                 float fadeInDuration = 0.5f) override;
    // Fades the effect's source out over 0.25 s and stops it (on the shared source
    // that stops every effect playing there).
    void StopSfx(const std::string& clipName);
    // Starts a track from the beginning at volume 0 and fades it in.
    void PlayMusic(const std::string& musicName, float fadeInDuration);
    // Fades a track out and stops it.
    void StopMusic(const std::string& musicName, float fadeOutDuration);
    // Starts the footstep sound if it is not playing (called every frame while the
    // character runs, so the clip restarts whenever it has ended) / stops it.
    void PlayFootSteps() override;
    void StopFootSteps() override;
    // Play starts: the menu tracks fade out, "MainGame" fades in.
    void OnLevelStart() override;
    // Win or loss: footsteps stop and every playing track that is not alwaysOn fades out over 2 s.
    void OnLevelEnd() override;
    // The interface enters the main menu: menu tracks fade in, the rest (but alwaysOn) fade out.
    void OnMainMenu();
    // The music switch: with it off every track plays on unheard (muted), so switching it
    // back on is heard at once where the music has got to; effects are not touched.
    void SetMusicOn(bool on);
    bool MusicOn() const { return musicOn_; }

    static void Reflect(engine::Fields<AudioManager>& f) {
        f.Add("sfxClips", &AudioManager::sfxClips).Add("mainSounds", &AudioManager::mainSounds);
    }

private:
    bool musicOn_ = true;
    void SetupSources();
    engine::AudioSource& AddSource();
    // Stops every fade running on the source.
    void KillFades(engine::AudioSource& source);
    // Moves the source's volume to `to` over `seconds`; with `stopAtEnd` the source stops when it gets there.
    void FadeVolume(engine::AudioSource& source, float to, float seconds, bool stopAtEnd);
};

}  // namespace game
