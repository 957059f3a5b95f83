#pragma once
// The sound as the game's bodies and flow see it: effects by name, the footsteps and
// the level's music switches. The sound manager (game/audio) implements it and
// registers it in RootManager::sounds.
#include <string>

namespace game {

class Sounds {
public:
    // The effect `clipName` (see AudioManager::PlaySfx).
    virtual void PlaySfx(const std::string& clipName, float pitch = 1.0f, bool fadeIn = false,
                         float fadeInDuration = 0.5f) = 0;
    virtual void PlayFootSteps() = 0;
    virtual void StopFootSteps() = 0;
    // The level's music in and out.
    virtual void OnLevelStart() = 0;
    virtual void OnLevelEnd() = 0;

protected:
    ~Sounds() = default;
};

}  // namespace game
