// A game controller as SDL delivers it to the window: SDL's virtual controller, its
// buttons and sticks set, read back as the game's controller input (Y up).
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"

namespace {

using engine::PadAxis;
using engine::PadButton;

TEST(Controller, AVirtualControllersButtonsAndSticksReachTheInput) {
    engine::Window window;
    if (engine::Result<void> opened = window.Open("pad", 360, 640, engine::Window::Mode::Offscreen); !opened)
        GTEST_SKIP() << "no offscreen window here: " << opened.Text();
    // An offscreen window never has the focus; SDL holds a controller's events back from a
    // program without it unless told.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    window.GetRumble().Open();  // a window on a display opens its controllers itself
    ASSERT_TRUE(window.GetRumble().HasController());
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);

    engine::Scene scene(1);
    engine::Input& input = scene.Service<engine::Input>();
    auto poll = [&] {
        scene.Frame(1.0f / 60.0f);
        window.Poll(&input, nullptr);
    };
    poll();

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // pushed up
    poll();
    EXPECT_TRUE(input.PadPressed(PadButton::A));
    EXPECT_TRUE(input.PadHeld(PadButton::DpadLeft));
    EXPECT_NEAR(input.PadAxisValue(PadAxis::LeftX), 1.0f, 0.01f);
    EXPECT_NEAR(input.PadAxisValue(PadAxis::RightY), 1.0f, 0.01f) << "up is positive";

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    poll();
    EXPECT_FALSE(input.PadHeld(PadButton::A));
    EXPECT_TRUE(input.PadReleased(PadButton::A));
    EXPECT_TRUE(input.PadHeld(PadButton::DpadLeft)) << "still held";

    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
