/*
 * Plays vibration on one game controller, or on a haptic device when no controller is open. Open
 * starts the SDL subsystems and picks the first usable device of each kind; OnEvent then follows
 * controllers as they come and go, while the haptic device stays as chosen.
 */
#include "engine/platform/Rumble.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

Rumble::~Rumble() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (haptic_) SDL_HapticClose(haptic_);
    // Comes last, since the devices must be closed while their subsystems still run, and only
    // balances an Open that succeeded.
    if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void Rumble::Open() {
    if (open_) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
        Log::Debug("vibration: no controller or haptic support ({})", SDL_GetError());
        return;
    }
    open_ = true;
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OpenController(i);
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        // A device is kept only if it supports simple rumble and is initialised for it, which
        // SDL_HapticRumblePlay needs; otherwise it is closed again.
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
            Log::Info("vibration: {}", SDL_HapticName(i) ? SDL_HapticName(i) : "a haptic device");
        } else if (h) {
            SDL_HapticClose(h);
        }
    }
}

void Rumble::OpenController(int deviceIndex) {
    if (controller_ || !SDL_IsGameController(deviceIndex)) return;
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (controller_) {
        const char* name = SDL_GameControllerName(controller_);
        Log::Info("game controller: {}", name ? name : "unnamed");
    }
}

void Rumble::OnEvent(const SDL_Event& e) {
    if (!open_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // SDL sends a device index in the added event but an instance id in the removed one, hence
        // the different comparison below.
        OpenController(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && controller_ &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // Falls back to another controller that is still connected, if there is one.
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OpenController(i);
    }
}

bool Rumble::Play(float strength, int milliseconds) {
    if (controller_) {
        // Maps 0 to 1 onto the full 16-bit range, rounded: 0.5 becomes 32768 and 1 becomes 65535.
        // Strength must stay within 0 to 1 to fit.
        const Uint16 power = Uint16(strength * 65535.0f + 0.5f);
        return SDL_GameControllerRumble(controller_, power, power, Uint32(milliseconds)) == 0;
    }
    if (haptic_) return SDL_HapticRumblePlay(haptic_, strength, Uint32(milliseconds)) == 0;
    return false;
}

}  // namespace engine
