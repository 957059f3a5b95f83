#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/OffscreenGl.h"
#include "support/TestGame.h"

using engine::Vec2;
using namespace engine::ui;

namespace {

std::filesystem::path OutputDir() {
    return ORB_BINARY_DIR;
}

// The test screen, headless, with a scripted pointer.
struct TestScreen {
    testing_support::TestGame game{"Scenes/UITest"};
    ScriptedUiInput input{{720, 1280}};
    engine::SceneObject& root;
    TestScreen() : root(*game.Scene().Find("UITest")) {
        UiSystem::Of(game.Scene()).SetInput(&input);
        game.Step();
    }
    void Play() {
        while (input.Pending() > 0) game.Step();
    }
    template <class T>
    T& Get(const std::string& path) {
        auto* o = root.Find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o->GetComponent<T>();
    }
};

bool Near(engine::Color a, engine::Color b, float tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace

TEST(UiScene, TheTestScreenHoldsEveryWidget) {
    TestScreen s;
    auto& scene = s.game.Scene();
    EXPECT_TRUE(s.root.GetComponent<Canvas>());
    std::set<ImageType> imageTypes;
    std::set<FillMethod> fills;
    for (auto* i : scene.FindComponents<Image>()) {
        imageTypes.insert(i->type);
        if (i->type == ImageType::Filled) fills.insert(i->fillMethod);
    }
    EXPECT_EQ(imageTypes, (std::set<ImageType>{ImageType::Simple, ImageType::Sliced, ImageType::Filled}));
    EXPECT_EQ(fills, (std::set<FillMethod>{FillMethod::Horizontal, FillMethod::Radial360}));
    EXPECT_FALSE(scene.FindComponents<Button>().empty());
    EXPECT_TRUE(scene.FindComponent<Slider>());
    EXPECT_TRUE(scene.FindComponent<InputField>());
    EXPECT_TRUE(scene.FindComponent<GridLayout>());
    EXPECT_TRUE(scene.FindComponent<Shadow>());
    EXPECT_EQ(scene.FindWithTag("Joystick")->GetComponent<Joystick>(), scene.FindComponent<Joystick>());
    EXPECT_FALSE(s.Get<Button>("SafeArea/Controls/Locked").Interactable());
    EXPECT_EQ(s.Get<Text>("SafeArea/Stats/Percent").Layout().characters[0].size, 50);
    EXPECT_EQ(s.Get<InputField>("SafeArea/Controls/NameField").GetText(), "Orbcaster");
    EXPECT_EQ(s.Get<Slider>("SafeArea/Controls/Progress").Value(), 60);
    EXPECT_EQ(s.game.Log().CountAtLeast(engine::LogLevel::Warning), 0) << s.game.Log().All();
}

// A drag in a headless input script moves the joystick's handle and axes, and the
// release brings both back.
TEST(UiScene, AScriptedDragMovesTheJoystick) {
    TestScreen s;
    auto& stick = *s.game.Scene().FindWithTag("Joystick")->GetComponent<Joystick>();
    auto& handle = s.Get<RectTransform>("SafeArea/Joystick/Handle");
    const Vec2 center = s.Get<RectTransform>("SafeArea/Joystick").ScreenRect().Center();
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    s.input.Drag(center, center + Vec2(30, 20), 6, false);
    s.Play();
    EXPECT_GT(stick.Horizontal(), 0.4f);
    EXPECT_GT(stick.Vertical(), 0.3f);
    EXPECT_NEAR(handle.ScreenRect().Center().x - center.x, 30, 1e-3);
    EXPECT_NEAR(handle.ScreenRect().Center().y - center.y, 20, 1e-3);
    s.input.MoveTo(center + Vec2(-400, 0));
    s.game.Step();
    EXPECT_FLOAT_EQ(stick.Horizontal(), -1.0f);
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f);
    s.input.Release();
    s.Play();
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_EQ(stick.Vertical(), 0.0f);
    EXPECT_EQ(handle.AnchoredPosition(), Vec2(0, 0));
}

// The screen drawn offscreen as the game draws a frame (the interface over the scene):
// written to ui_test.png (and, mid-drag with the name field focused, ui_test_drag.png)
// in the build folder for a person to look at.
TEST(UiScene, TheTestScreenRendersOffscreen) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    TestScreen s;
    auto draw = [&](const std::string& file) {
        gl.Draw(s.game.Scene());
        EXPECT_TRUE(gl.SavePng((OutputDir() / file).string()));
    };
    draw("ui_test.png");
    EXPECT_LE(UiSystem::Of(s.game.Scene()).DrawList().commands.size(), 8u) << "one atlas page and two fonts";
    // The PLAY button is green beside its caption, the backdrop sky blue at the very top.
    Vec2 play = s.Get<RectTransform>("SafeArea/Controls/Play").ScreenRect().Center();
    EXPECT_TRUE(Near(gl.Pixel(int(play.x) + 70, int(play.y)), engine::Color::Bytes(0x38, 0xC1, 0x72), 0.06f));
    EXPECT_TRUE(Near(gl.Pixel(360, 1278), engine::Color::Bytes(0x5E, 0xC8, 0xF8), 0.06f));

    const Vec2 center = s.Get<RectTransform>("SafeArea/Joystick").ScreenRect().Center();
    s.input.Drag(center, center + Vec2(45, 30), 4, false);
    s.Play();
    // Focused after the press (a press elsewhere would end the editing): its caret shows.
    auto& field = s.Get<InputField>("SafeArea/Controls/NameField");
    field.ActivateInputField();
    EXPECT_TRUE(field.IsFocused());
    draw("ui_test_drag.png");
    // The handle's orange core has moved with the finger.
    const engine::Color orange = engine::Color::Bytes(0xFF, 0x9F, 0x1C);
    EXPECT_TRUE(Near(gl.Pixel(int(center.x) + 45, int(center.y) + 30), orange, 0.06f));
    EXPECT_FALSE(Near(gl.Pixel(int(center.x), int(center.y)), orange, 0.1f));
}
