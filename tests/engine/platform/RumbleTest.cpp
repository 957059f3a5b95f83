// Vibration through SDL: a game controller's rumble plays the game's pulses. The
// controller is SDL's virtual one, whose rumble callback shows what reached it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Haptics.h"
#include "engine/platform/Rumble.h"

namespace {

// Holds the strengths of the latest callback only; calls tells whether there was more than one.
struct Felt {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

// SDL hands back the pointer set in desc.userdata. Returning 0 tells SDL that the rumble worked.
int OnRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* felt = static_cast<Felt*>(userdata);
    ++felt->calls;
    felt->low = low;
    felt->high = high;
    return 0;
}

TEST(Rumble, APulseRumblesTheControllerAndWithoutOneNothingPlays) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    {
        // Has to come before the virtual controller is attached, since Open would find it
        // otherwise.
        engine::Rumble none;
        none.Open();
        EXPECT_FALSE(none.HasController());
        EXPECT_FALSE(none.Play(0.5f, 100)) << "no controller here and no haptic device";
    }

    // SDL keeps this address until the device is detached, so it is declared outside the block
    // that plays the pulses.
    Felt felt;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    desc.userdata = &felt;
    desc.Rumble = OnRumble;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    {
        // The block closes the rumble before the device is detached below.
        engine::Rumble rumble;
        rumble.Open();
        ASSERT_TRUE(rumble.HasController());

        engine::Scene scene(1);
        engine::Haptics& haptics = scene.Service<engine::Haptics>();
        haptics.Pulse(0.5f, 0.1f);
        EXPECT_EQ(felt.calls, 0) << "no device given yet";
        // The lambda refers to rumble, which is declared before the scene and so outlives the
        // haptics that call it.
        haptics.SetDevice([&rumble](float strength, int ms) { return rumble.Play(strength, ms); });
        haptics.Pulse(0.5f, 0.1f);
        EXPECT_EQ(felt.calls, 1);
        // Half of the 16-bit range is 65535 * 0.5 = 32767.5; the tolerance accepts rounding either
        // way.
        EXPECT_NEAR(felt.low, 32768, 2);
        EXPECT_NEAR(felt.high, 32768, 2);
        // The pulse sent before a device was set counts as asked but not as played, and it is not
        // replayed later: 2 asked, 1 played.
        EXPECT_EQ(haptics.PulsesAsked(), 2);
        EXPECT_EQ(haptics.PulsesPlayed(), 1);
    }
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
