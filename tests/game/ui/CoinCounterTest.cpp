// The coin counter on the real main scene: coins flying into it and its count-up, the
// floating amount, the pop text and the tap prompt.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/ui/CoinCounterSection.h"
#include "game/ui/FeedbackTexts.h"
#include "game/ui/HtmlColor.h"
#include "support/MainGame.h"

using engine::SceneObject;
using engine::Vec3;
using testing_support::MainGame;

namespace {

// One step of the game. Several waits below add a frame or two so that they end just past a
// boundary and not on it.
constexpr float FRAME = 1.0f / 60.0f;

// Looks at direct children of the UI object and skips those already marked destroyed. The pointers
// are good only until the next step, as an icon is destroyed on arrival; hold a Ref to follow one.
std::vector<SceneObject*> FlyingIcons(MainGame& m) {
    std::vector<SceneObject*> icons;
    for (engine::SceneNode* child : m.Ui().Object().Node().Children())
        if (child->Object().Name() == "CollectibleIcon" && !child->Object().Destroyed())
            icons.push_back(&child->Object());
    return icons;
}

// The number on show, which trails the saved coins while a count is running.
std::string CounterText(MainGame& m) {
    return m.Ui().CoinCounter().Shown().text->GetComponent<engine::ui::Text>()->GetText();
}

// The tests compare its start count before and after an action, so sounds played earlier do not
// matter.
engine::AudioSource& CoinSound() {
    return *game::audioManager()->SfxSources.at("CoinCollect")->mySource;
}

// Coin sounds started so far.
uint64_t CoinSounds() {
    return CoinSound().StartedCount();
}

// Projects the character's world position to screen pixels, the space in which the flying icons
// are placed.
Vec3 PlayerOnScreen(MainGame& m) {
    return m.Scene()
        .FindWithTag("MainCamera")
        ->GetComponent<engine::Camera>()
        ->WorldToScreenPoint(m.Gameplay().player->transform->Position());
}

// A main menu that has finished entering, with the counter faded in.
void ReadyMenu(MainGame& m) {
    // A failure here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(m.WaitForMainMenu());
    m.game.StepSeconds(0.6f);
}

}  // namespace

TEST(CoinCounter, ACoinGainedInPlayFliesOneIconFromAboveTheCharacterAndTheCountFollows) {
    MainGame m([](engine::PrefsStore& p) { p.SetInt("coin", 41); });
    m.StartPlaying();
    ASSERT_EQ(m.Gameplay().gameState, game::GameState::InGame);
    m.game.StepSeconds(1.0f);  // the counter's own animations settle
    EXPECT_EQ(CounterText(m), "41");
    const Vec3 from = PlayerOnScreen(m);
    const Vec3 target = m.Ui().CoinCounter().Shown().icon->Node().Position();

    const uint64_t sounds = CoinSounds();
    m.Gameplay().GainCoin(1);
    EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), 42) << "saved before any animation";
    EXPECT_EQ(CoinSounds(), sounds + 1) << "the coin sound at the launch";
    m.game.Step();
    auto icons = FlyingIcons(m);
    ASSERT_EQ(icons.size(), 1u);
    // The Ref turns false once the icon is destroyed, which is what ends the flight loop below.
    engine::Ref<SceneObject> icon(*icons[0]);
    const Vec3 start = icon->Node().Position();
    EXPECT_NEAR(icon->Node().LocalScale().x, 0.9f, 1e-4f) << "shown at once at its full size";

    // Straight from 100 px above the character to the counter's icon.
    EXPECT_NEAR(start.x, from.x, 40.0f);  // one frame of flight already
    EXPECT_GT(start.y, from.y + 60.0f);
    // Unit vector from the launch point, 100 px above the character, to the counter's icon.
    const engine::Vec2 dir = glm::normalize(engine::Vec2(target) - engine::Vec2(from.x, from.y + 100.0f));
    // One frame has passed already, in the step that made the icon appear.
    float flight = FRAME;
    // The one-second cap ends the loop if the icon never arrives; the check after it then fails.
    while (icon && flight < 1.0f) {
        const engine::Vec2 p = engine::Vec2(icon->Node().Position()) - engine::Vec2(from.x, from.y + 100.0f);
        // The cross product with a unit vector is the distance from the line in pixels. With dir
        // (0, 1) and p (3, 50) it is 3 * 1 - 50 * 0 = 3, so three pixels off.
        EXPECT_NEAR(p.x * dir.y - p.y * dir.x, 0.0f, 1.0f) << "on the straight line at " << flight << " s";
        m.game.Step();
        flight += FRAME;
    }
    EXPECT_FALSE(icon) << "the icon goes on arrival";
    EXPECT_GE(flight, 0.25f);
    EXPECT_LE(flight, 0.8333f + 2 * FRAME);
    EXPECT_EQ(CoinSounds(), sounds + 1) << "one icon: no sound on arrival";
    EXPECT_GT(m.Ui().CoinCounter().Shown().background->Node().LocalScale().x, 1.05f)
        << "the counter bumps as it arrives";

    // The count starts 0.625 s after the gain and ends 0.625 s later.
    const float elapsed = flight;
    // Brings the clock to 0.6 s after the gain, a frame and a half before the count starts. The
    // guard keeps a longer flight from asking for a negative wait.
    if (elapsed < 0.6f) m.game.StepSeconds(0.6f - elapsed);
    EXPECT_EQ(CounterText(m), "41");
    // From 0.6 s to one frame past 1.25 s, where the count ends.
    m.game.StepSeconds(1.25f - 0.6f + FRAME);
    EXPECT_EQ(CounterText(m), "42");
    EXPECT_NEAR(m.Ui().CoinCounter().Shown().background->Node().LocalScale().x, 1.0f, 1e-4f)
        << "and the bump is over";
}

TEST(CoinCounter, IconCountsSpreadsSoundsAndSums) {
    struct Case {
        const char* name;
        int amount, icons;
        // The sign of the spread does not matter to the checks: offsets are compared by their
        // absolute value.
        float spread, speed;
        bool skipFirstStep;
    };
    const Case cases[] = {
        {"no icons: the counter still counts, silently", 7, 0, 0.0f, 1.0f, true},
        {"a shower of icons from the end-level screen", 12, 12, -175.0f, 1.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m([](engine::PrefsStore& p) { p.SetInt("coin", 100); });
        ReadyMenu(m);
        const Vec3 from{300.0f, 500.0f, 0.0f};
        const uint64_t before = CoinSounds();
        m.Ui().AddCollectibleToUI(c.amount, c.spread, c.speed, true, false, from, c.icons, c.skipFirstStep);
        // The launch makes one sound per call, however many icons fly, and none when there are no
        // icons.
        EXPECT_EQ(CoinSounds(), before + (c.icons > 0 ? 1 : 0)) << "the launch";
        m.game.Step();
        auto icons = FlyingIcons(m);
        ASSERT_EQ(int(icons.size()), c.icons);
        // Taken before any further step, since the plain pointers would dangle once icons arrive.
        std::vector<engine::Ref<SceneObject>> refs(icons.begin(), icons.end());
        if (c.icons > 0) {
            // Spreading out first: small, growing, around the raised start point.
            m.game.StepSeconds(0.1f);
            float maxOff = 0.0f;
            for (auto& r : refs) {
                ASSERT_TRUE(r);
                // After 0.1 s the icons are still growing towards their full scale of 0.9.
                EXPECT_LT(r->Node().LocalScale().x, 0.9f);
                EXPECT_GT(r->Node().LocalScale().x, 0.09f);
                const Vec3 p = r->Node().Position();
                EXPECT_LE(std::abs(p.x - from.x), 175.0f);
                // Height is measured from the raised start: with from.y at 500, the centre is at
                // 600 and icons lie between 425 and 775.
                EXPECT_LE(std::abs(p.y - from.y - 100.0f), 175.0f);
                maxOff = std::max(maxOff, std::abs(p.x - from.x));
            }
            // Without this, icons all stacked on the start point would pass the two limits above.
            EXPECT_GT(maxOff, 5.0f) << "they do spread";
        }
        m.game.StepSeconds(2.0f);
        for (auto& r : refs) EXPECT_FALSE(r) << "every icon arrives within 2 s";
        // A lone icon lands silently. Twelve make 1 launch sound and 12 arrival sounds, 13 in all.
        const uint64_t arrivalSounds = c.icons > 1 ? uint64_t(c.icons) : 0;
        EXPECT_EQ(CoinSounds(), before + (c.icons > 0 ? 1 : 0) + arrivalSounds)
            << "several icons: one per arrival";
        EXPECT_EQ(CounterText(m), std::to_string(100 + c.amount));
    }
}

// Saved coins stop at the 32-bit limit; the counter stops there too and keeps counting.
TEST(CoinCounter, PickupsAtTheCoinLimitShowTheLimit) {
    // One below the largest 32-bit signed value: the first pickup reaches the limit, and the
    // second and third would overflow if they were simply added.
    MainGame m([](engine::PrefsStore& p) { p.SetInt("coin", 2147483646); });
    ReadyMenu(m);
    EXPECT_EQ(CounterText(m), "2147483646");
    for (int pickup = 0; pickup < 3; ++pickup) {
        m.Ui().AddCollectibleToUI(1, 0, 1.0f, true, false, {}, 1, true);
        // Just longer than the 1.25 s a count needs, so each pickup finishes before the next.
        m.game.StepSeconds(1.3f);
    }
    EXPECT_EQ(CounterText(m), "2147483647");
    EXPECT_EQ(m.game.Log().CountAtLeast(engine::LogLevel::Error), 0) << m.game.Log().All();
}

TEST(CoinCounter, ACallDuringACountFinishesItFirstAndAnEmptyCounterCountsFromZero) {
    MainGame m([](engine::PrefsStore& p) { p.SetInt("coin", 20); });
    ReadyMenu(m);
    game::GUIManager& ui = m.Ui();
    // No icons, so that only the count-up is at work here.
    ui.AddCollectibleToUI(10, 0, 1.0f, true, false, {}, 0, true);
    // Inside the count's window of 0.625 to 1.25 s, hence a value strictly between 20 and 30.
    m.game.StepSeconds(0.9f);  // counting
    const int mid = std::stoi(CounterText(m));
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 30);
    // The first count has to be completed before 5 is added. Starting from a half-way value such
    // as 24 would end at 29 and lose coins on the display.
    ui.AddCollectibleToUI(5, 0, 1.0f, true, false, {}, 0, true);
    EXPECT_EQ(CounterText(m), "30") << "the running count jumps to its end";
    m.game.StepSeconds(1.3f);
    EXPECT_EQ(CounterText(m), "35");

    auto& text = *ui.CoinCounter().Shown().text->GetComponent<engine::ui::Text>();
    // The sum is built on the text on show, and an empty one counts as 0: the result is 3, not 38.
    text.SetText("");
    ui.AddCollectibleToUI(3, 0, 1.0f, true, false, {}, 0, true);
    m.game.StepSeconds(1.3f);
    EXPECT_EQ(CounterText(m), "3");

    // Starts with digits, which std::stoi alone would accept as 12; the whole text has to be a
    // number. Four icons are asked for, so the check below shows that the throw comes before any
    // launch.
    text.SetText("12 coins");
    EXPECT_THROW(ui.AddCollectibleToUI(1, 0, 1.0f, true, false, {}, 4, true), std::invalid_argument);
    m.game.Step();
    EXPECT_TRUE(FlyingIcons(m).empty()) << "no icon flies for a counter that is not a number";
}

TEST(FloatingAmount, RisesBesideItsPointAddsUpAndLeaves) {
    MainGame m;
    ReadyMenu(m);
    game::GUIManager& ui = m.Ui();
    SceneObject& o = *ui.Feedback().AmountTextObject();
    auto& text = *o.GetComponent<engine::ui::Text>();
    const Vec3 world{1.0f, 1.0f, 0.0f};
    // Expected anchor in pixels. The amount settles 50 px to its right and 50 px above it.
    const Vec3 screen =
        m.Scene().FindWithTag("MainCamera")->GetComponent<engine::Camera>()->WorldToScreenPoint(world);

    ui.AddFloatingText(3.0f, 0.5f, world);
    EXPECT_EQ(text.GetText(), "+3");
    EXPECT_TRUE(ui.Feedback().FloatingTextOnGoing());
    m.game.StepSeconds(0.5f + FRAME);
    EXPECT_NEAR(o.Node().Position().x, screen.x + 50.0f, 0.5f);
    EXPECT_NEAR(o.Node().Position().y, screen.y + 50.0f, 0.5f) << "raised 50 px";
    EXPECT_NEAR(text.Alpha(), 1.0f, 1e-3f);

    m.game.StepSeconds(0.5f);  // 1.0 s after the first call
    // A different point on purpose: while an amount is showing, a new call changes the sum but not
    // the place.
    ui.AddFloatingText(2.0f, 0.5f, {9.0f, 9.0f, 0.0f});
    EXPECT_EQ(text.GetText(), "+5") << "adds to the amount shown";
    EXPECT_NEAR(o.Node().Position().x, screen.x + 50.0f, 0.5f) << "and stays where it is";
    // The first call's own 1.75 s would have run out 0.75 s after the second, so full alpha here
    // proves that the second call restarted the wait.
    m.game.StepSeconds(1.7f);
    EXPECT_NEAR(text.Alpha(), 1.0f, 1e-3f) << "1.75 s after the last call it is still shown";
    // The rest of the hold, then the 0.35 s fade, with two frames to spare.
    m.game.StepSeconds(0.05f + 0.35f + 2 * FRAME);
    EXPECT_NEAR(text.Alpha(), 0.0f, 1e-3f);
    EXPECT_FALSE(ui.Feedback().FloatingTextOnGoing());

    // The old total is forgotten once the text has left: 5 carried over would show +1 here.
    ui.AddFloatingText(-4.0f, 0.5f, world);
    EXPECT_EQ(text.GetText(), "-4") << "a negative total has no plus";
}

TEST(PopText, PlainCallsShareOneEntranceAndPushTheExitBack) {
    MainGame m;
    ReadyMenu(m);
    game::GUIManager& ui = m.Ui();
    engine::ui::Text& text = ui.Feedback().PopUpText();
    ui.PopText("Great!");
    m.game.StepSeconds(0.5f);
    EXPECT_NEAR(text.Alpha(), 1.0f, 1e-3f);
    EXPECT_NEAR(text.Node().LocalScale().x, 1.0f, 1e-3f);
    // The green byte 0x80 is 128, hence the 128 / 255 checked below.
    ui.PopText("Perfect!", false, "#FF8000");
    EXPECT_EQ(text.GetText(), "Perfect!");
    EXPECT_NEAR(text.color.g, 128.0f / 255.0f, 1e-3f);
    m.game.Step();
    EXPECT_NEAR(text.Node().LocalScale().x, 1.0f, 1e-3f) << "no second entrance";
    // Counted from the first call, the exit would have begun half a second after the second one,
    // so full alpha here shows that it was pushed back.
    m.game.StepSeconds(0.95f);
    EXPECT_NEAR(text.Alpha(), 1.0f, 1e-3f) << "still up 0.95 s after the second call";
    m.game.StepSeconds(0.6f);
    EXPECT_NEAR(text.Alpha(), 0.0f, 1e-3f) << "gone 1.0 + 0.5 s after it";
    EXPECT_FALSE(ui.Feedback().PopTextOnGoing());

    // A repeating one plays its entrance again and holds for 1.0 s.
    ui.PopText(std::nullopt, true);
    const std::string picked = text.GetText();
    const std::vector<std::string>& cheers = ui.Feedback().SuccessTexts();
    EXPECT_NE(std::find(cheers.begin(), cheers.end(), picked), cheers.end());
    m.game.StepSeconds(0.25f);
    EXPECT_GT(text.Node().LocalScale().x, 1.05f) << "scaling down from 1.5";
    // Now 1.45 s in. A plain call would have been fading since 1.0 s, while this one is still at
    // full alpha because its hold follows its entrance.
    m.game.StepSeconds(1.2f);
    EXPECT_NEAR(text.Alpha(), 1.0f, 1e-3f);
    m.game.StepSeconds(0.6f + FRAME);
    EXPECT_NEAR(text.Alpha(), 0.0f, 1e-3f);
    EXPECT_NEAR(text.Node().LocalScale().x, 0.0f, 1e-3f);

    // A colour that does not parse: the text never shows.
    ui.PopText("Hidden", false, "not a colour");
    // The highest alpha over 60 frames is kept, so that even a single visible frame fails the
    // test.
    float most = 0.0f;
    for (int f = 0; f < 60; ++f) {
        m.game.Step();
        most = std::max(most, text.Alpha());
    }
    EXPECT_EQ(most, 0.0f);
}

TEST(TapPrompt, ShowsOnceAndGoes) {
    MainGame m;
    ReadyMenu(m);
    game::GUIManager& ui = m.Ui();
    ui.InitTapTap();
    // The second call must leave the existing prompt alone; the count of children below would
    // otherwise be 2.
    ui.InitTapTap();
    ASSERT_TRUE(ui.TapPrompt());
    int prompts = 0;
    for (engine::SceneNode* child : ui.Object().Node().Children())
        prompts += child->Object().Name() == "TapTap" && !child->Object().Destroyed();
    EXPECT_EQ(prompts, 1);
    // A copy of the reference, kept to check the object itself after the UI has dropped its own.
    engine::Ref<SceneObject> prompt = ui.TapPrompt();
    ui.KillTapTap();
    m.game.Step();
    EXPECT_FALSE(prompt);
    EXPECT_FALSE(ui.TapPrompt());
    // Unloading removes the module itself and not just its prompt, so a later request throws.
    ui.UnloadModule("TapTap");
    EXPECT_THROW(ui.InitTapTap(), std::out_of_range);
}

TEST(HtmlColor, Forms) {
    struct Case {
        const char* text;
        // Empty means that the text must be refused.
        std::optional<engine::Color> color;
    };
    // In the short forms each digit is doubled: #F80 reads as FF 88 00, or 255, 136, 0. Without
    // alpha digits the colour is opaque. Names ignore case, and hex digits need both the leading #
    // and a valid length.
    const Case cases[] = {
        {"#FFFFFF", engine::Color(1, 1, 1, 1)},
        {"#ff800080", engine::Color::Bytes(255, 128, 0, 128)},
        {"#F80", engine::Color::Bytes(255, 136, 0)},
        {"#F808", engine::Color::Bytes(255, 136, 0, 136)},
        {"Red", engine::Color(1, 0, 0, 1)},
        {"lightblue", engine::Color::Bytes(173, 216, 230)},
        {"#FFFFF", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"FFFFFF", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = game::ParseHtmlColor(c.text);
        // Stops the test on a mismatch, so the expected colour is read below only where there is
        // one.
        ASSERT_EQ(got.has_value(), c.color.has_value());
        if (got) {
            EXPECT_NEAR(got->r, c.color->r, 1e-6f);
            EXPECT_NEAR(got->g, c.color->g, 1e-6f);
            EXPECT_NEAR(got->b, c.color->b, 1e-6f);
            EXPECT_NEAR(got->a, c.color->a, 1e-6f);
        }
    }
}
