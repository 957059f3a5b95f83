// The shop as a player sees it, drawn for real: the icons come from the models
// themselves, and the screen's tabs are left in the build folder to look at.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/character/CharEquipment.h"
#include "game/economy/ShopIcons.h"
#include "game/economy/ShopManager.h"
#include "game/economy/ShopUIController.h"
#include "support/MainGame.h"
#include "support/OffscreenGl.h"

using game::ItemType;
using game::ShopItem;
using testing_support::MainGame;

namespace {

// The folder is the build directory, not the working directory, so the pictures land in one place
// wherever the test is started.
std::string Artefact(const std::string& name) {
    return std::string(ORB_BINARY_DIR) + "/" + name;
}

// Share of pixels drawn (alpha above half) and their mean colour.
struct Coverage {
    float drawn = 0.0f;
    engine::Color mean{0, 0, 0, 0};
};
// Walks the sprite once and averages colour only over the pixels it counts, so clear background
// does not darken the mean. The sprite needs a non-zero size, because its area is the divisor.
Coverage Measure(const engine::ui::Sprite& s) {
    Coverage c;
    int n = 0;
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            auto p = s.Pixel(x, y);
            if (p.w < 128) continue;
            ++n;
            r += p.x;
            g += p.y;
            b += p.z;
        }
    c.drawn = float(n) / float(s.width * s.height);
    // A sprite with no counted pixel skips the division and keeps the transparent black mean.
    if (n) c.mean = engine::Color(float(r / n / 255), float(g / n / 255), float(b / n / 255), 1);
    return c;
}

}  // namespace

TEST(ShopLook, IconsAreDrawnFromTheModelsAndDifferFromEachOther) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    game::ShopManager& shop = *game::shopManager();
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        std::vector<std::vector<uint8_t>> seen;
        for (const auto& entry : *shop.GetAvailableItemsFor(type)) {
            SCOPED_TRACE(entry.itemName);
            auto icon = shop.IconOf(ShopItem(entry.itemUID, type));
            ASSERT_TRUE(icon);
            ASSERT_NE(icon, entry.itemIcon.Shared()) << "drawn, not the catalogue's stand-in";
            const Coverage c = Measure(*icon);
            // The character fills a good part of the picture and the corners stay clear.
            EXPECT_GT(c.drawn, 0.12f);
            EXPECT_LT(c.drawn, 0.8f);
            EXPECT_LT(icon->Pixel(1, 1).w, 10);
            EXPECT_LT(icon->Pixel(icon->width - 2, icon->height - 2).w, 10);
            for (const auto& other : seen) EXPECT_NE(other, icon->Pixels()) << "two items draw the same icon";
            seen.push_back(icon->Pixels());
            engine::ui::Sprite copy = *icon;
            ASSERT_TRUE(engine::WritePng(
                            Artefact(std::string("shop_icon_") + (type == ItemType::Hat ? "hat" : "skin") +
                                     std::to_string(entry.itemUID) + ".png"),
                            copy.width, copy.height, copy.Pixels().data())
                            .HasValue());
        }
    }
    // The same picture every time it is asked for: drawn once a run.
    EXPECT_EQ(shop.IconOf(ShopItem(3, ItemType::Hat)), shop.IconOf(ShopItem(3, ItemType::Hat)));
}

TEST(ShopLook, BothTabsWithOwnedWornPricedAndLockedCells) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    MainGame m([](engine::PrefsStore& p) {
        p.SetInt("coin", 5000);
        // An entry is uid-type, with 0 for a hat and 1 for a skin: hats 0, 2 and 7 and skins 0, 3
        // and 8 are owned. Of these, hat 7 and skin 8 are worn, which leaves other cells on both
        // tabs locked.
        p.SetText("items", "0-0,0-1,2-0,7-0,3-1,8-1");
        p.SetText("active_items", "7-0,8-1");
    });
    ASSERT_TRUE(m.WaitForMainMenu());
    gl.Draw(m.Scene());
    ASSERT_TRUE(gl.SavePng(Artefact("shop_menu.png")));
    game::ShopManager& shop = *game::shopManager();
    shop.shopButton->Click();
    m.game.Step(30);
    // The next click goes through this controller, so the test stops if the screen did not open.
    ASSERT_TRUE(shop.activeUiController);
    gl.Draw(m.Scene());
    ASSERT_TRUE(gl.SavePng(Artefact("shop_hats.png")));
    shop.activeUiController->addedSkinsTab->Click();
    m.game.Step(30);
    gl.Draw(m.Scene());
    ASSERT_TRUE(gl.SavePng(Artefact("shop_skins.png")));
}

TEST(ShopLook, EveryItemOwned) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    MainGame m([](engine::PrefsStore& p) {
        std::string all;
        // Hats 0 to 12 and skins 0 to 9. An item added beyond these uids stays locked in the
        // pictures until the bounds are raised.
        for (int uid = 0; uid < 13; ++uid) all += std::to_string(uid) + "-0,";
        for (int uid = 0; uid < 10; ++uid) all += std::to_string(uid) + "-1,";
        // Drops the comma after the last entry, so the list ends in 9-1.
        all.pop_back();
        p.SetText("items", all);
    });
    ASSERT_TRUE(m.WaitForMainMenu());
    game::ShopManager& shop = *game::shopManager();
    shop.shopButton->Click();
    m.game.Step(30);
    gl.Draw(m.Scene());
    ASSERT_TRUE(gl.SavePng(Artefact("shop_hats_owned.png")));
    shop.activeUiController->addedSkinsTab->Click();
    m.game.Step(30);
    gl.Draw(m.Scene());
    ASSERT_TRUE(gl.SavePng(Artefact("shop_skins_owned.png")));
}

TEST(ShopLook, WornInPlay) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    for (auto [hat, skin] : {std::pair{5, 4}, std::pair{7, 8}, std::pair{6, 5}, std::pair{10, 9}}) {
        // For the first pair this is "5-0,4-1". It serves as the worn list and as the tail of the
        // owned list, so what is worn is also owned.
        const std::string worn = std::to_string(hat) + "-0," + std::to_string(skin) + "-1";
        // A new game is built for each pair, with its own saved lists, while the one GL context
        // serves them all.
        MainGame m([&](engine::PrefsStore& p) {
            p.SetText("items", "0-0,0-1," + worn);
            p.SetText("active_items", worn);
        });
        m.StartPlaying();
        m.game.Step(40);
        ASSERT_EQ(m.Gameplay().gameState, game::GameState::InGame);
        EXPECT_TRUE(m.Gameplay().player->equipment->IsWearingItem(ShopItem(hat, ItemType::Hat)));
        gl.Draw(m.Scene());
        // The name carries only the hat's uid, so two pairs with the same hat would overwrite each
        // other's picture.
        ASSERT_TRUE(gl.SavePng(Artefact("shop_play_hat" + std::to_string(hat) + ".png")));
    }
}

// Icons are drawn one at a time (one an idle menu frame, or when a screen first asks for
// one), so each must come out the same whatever was drawn before it: a hat never left on
// a skin's icon, a skin never left under a hat's.
TEST(ShopLook, AnIconIsTheSameWhateverWasDrawnBeforeIt) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    game::ShopManager& shop = *game::shopManager();
    const auto atOnce = game::ShopIcons::RenderAll(shop);  // hats, then skins, in catalogue order
    ASSERT_FALSE(atOnce.empty());
    std::unique_ptr<game::ShopIcons> painter = game::ShopIcons::Create();
    ASSERT_TRUE(painter);
    int compared = 0;
    for (ItemType type : {ItemType::Skin, ItemType::Hat}) {  // the other way round
        const auto& items = *shop.GetAvailableItemsFor(type);
        for (auto entry = items.rbegin(); entry != items.rend(); ++entry) {
            SCOPED_TRACE(entry->itemName);
            auto icon = painter->Paint(type, entry->itemUID);
            ASSERT_TRUE(icon);
            const auto& first = atOnce.at({int(type), entry->itemUID});
            EXPECT_EQ(icon->Pixels(), first->Pixels());
            ++compared;
        }
    }
    EXPECT_EQ(compared, int(atOnce.size()));
}
