#pragma once
// Plays vibration pulses through SDL: the rumble of the first game controller open, else
// the first haptic device that can rumble (a phone's vibrator), else nothing. Controllers
// plugged in or out while the game runs are followed through their SDL events.
union SDL_Event;
struct _SDL_GameController;
struct _SDL_Haptic;

namespace engine {

class Rumble {
public:
    Rumble() = default;
    ~Rumble();
    Rumble(const Rumble&) = delete;
    Rumble& operator=(const Rumble&) = delete;

    // Starts SDL's controller and haptic parts and opens what is there.
    void Open();
    // Follows controllers added and removed.
    void OnEvent(const SDL_Event& e);
    // A pulse of `strength` (0..1) for `milliseconds`; false when nothing can play it.
    bool Play(float strength, int milliseconds);
    bool HasController() const { return controller_ != nullptr; }
    bool HasHaptic() const { return haptic_ != nullptr; }

private:
    void OpenController(int deviceIndex);
    bool open_ = false;
    _SDL_GameController* controller_ = nullptr;
    _SDL_Haptic* haptic_ = nullptr;
};

}  // namespace engine
