/*
 * Draws a shop cell from one catalogue entry and answers taps on it. SetItemButton picks colours,
 * picture and caption from the entry and from what the character wears, writes them to the
 * widgets, then places caption and coin. The uid and type it stores are what the click listener
 * later passes to ShopManager. TriggerNegativity plays the refusal of a purchase on the same
 * widgets.
 */
#include "game/economy/ItemHolderController.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharEquipment.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/economy/ShopUIController.h"

namespace game {

namespace {
constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color RED{1.0f, 0.0f, 0.0f, 1.0f};

// Fetches a widget the cell cannot be drawn without; a missing one throws with its name instead of
// being dereferenced.
template <class T>
T& Need(const engine::Ref<T>& ref, const char* what) {
    if (!ref) throw engine::MissingReference(std::string("the shop cell has no ") + what);
    return *ref;
}

void SetLocalX(engine::SceneNode& node, float x) {
    engine::Vec3 p = node.LocalPosition();
    node.SetLocalPosition(engine::Vec3(x, p.y, p.z));
}
}  // namespace

// Puts the caption at x 0 and z 0 and keeps its y. A reused cell needs this, because an earlier
// draw with a price may have moved the caption right to make room for the coin.
void ItemHolderController::CentreCaption() {
    engine::SceneNode& node = Need(priceText, "priceText").Node();
    SetLocalX(node, 0.0f);
    engine::Vec3 p = node.LocalPosition();
    node.SetLocalPosition(engine::Vec3(0.0f, p.y, 0.0f));
}

void ItemHolderController::SetItemButton(const ShopManager::GameAvailableItem& data) {
    ShopManager& shop = *shopManager();
    shopItemData = data;
    engine::Color qualityColor;
    std::string qualityName;
    switch (data.itemQuality) {
        case ItemQuality::Legendary:
            qualityColor = shop.legendaryColor;
            qualityName = shop.legendaryQualityName;
            break;
        case ItemQuality::Epic:
            qualityColor = shop.epicColor;
            qualityName = shop.epicQualityName;
            break;
        case ItemQuality::Rare:
            qualityColor = shop.rareColor;
            qualityName = shop.rareQualityName;
            break;
        case ItemQuality::Common:
            qualityColor = shop.commonColor;
            qualityName = shop.commonQualityName;
            break;
        default:
            throw std::out_of_range("itemQuality: " + std::to_string(int(data.itemQuality)) +
                                    " is no item quality");
    }
    // These four are fetched before the first change, so a missing one throws with the widgets
    // still as they were. bgColor, legendVfx and qualityText are optional and skipped when unset.
    engine::ui::Text& caption = Need(priceText, "priceText");
    engine::ui::Image& coin = Need(collectibleIcon, "collectibleIcon");
    engine::ui::Image& frame = Need(bgOutline, "bgOutline");
    engine::ui::Image& icon = Need(itemIcon, "itemIcon");
    const ShopItem item(data.itemUID, data.itemType);
    engine::Color frameColor = qualityColor;
    std::shared_ptr<const engine::ui::Sprite> picture = shop.IconOf(item);
    const bool worn = gameplayManager()->player->equipment->IsWearingItem(item);
    std::string text;
    engine::Color textColor;
    // Tested before ownership, since an unlocked item that is worn would otherwise read "Owned".
    if (worn) {
        coin.Object().SetActive(false);
        CentreCaption();
        text = "Using";
        textColor = shop.equippedTextColor;
    } else if (data.itemUnlocked) {
        text = "Owned";
        textColor = shop.ownedTextColor;
    } else if (data.itemSource == ItemSource::Rewarded) {
        frameColor = shop.lockedItemColor;
        picture = shop.rewardedItemSprite.Shared();
        coin.Object().SetActive(false);
        CentreCaption();
        text = "Watch";
        textColor = shop.rewardedWatchTextColor;
    } else {
        frameColor = shop.lockedItemColor;
        picture = shop.lockedItemSprite.Shared();
        coin.Object().SetActive(true);
        text = ShopManager::FormatCoins(data.itemPrice);
        textColor = shop.priceTextColor;
    }
    caption.SetText(text);
    caption.color = textColor;
    if (bgColor) bgColor->color = WHITE;
    frame.color = frameColor;
    icon.SetSprite(engine::Res<engine::ui::Sprite>(picture, "shop icon"));
    if (legendVfx) legendVfx->SetActive(data.itemUnlocked && data.itemQuality == ItemQuality::Legendary);
    if (qualityText) {
        qualityText->SetText(data.itemUnlocked ? qualityName : "???");
        qualityText->color = data.itemUnlocked ? qualityColor : shop.lockedItemColor;
    }
    myItemType = data.itemType;
    myItemUid = data.itemUID;
    auto* shadow = frame.Object().GetComponent<engine::ui::Shadow>();
    // An owned item that is not worn gets its coin hidden and its caption centred only here; its
    // branch above sets just text and colour.
    if (data.itemUnlocked) {
        if (shadow) shadow->SetEnabled(false);
        CentreCaption();
        icon.color = WHITE;
        coin.Object().SetActive(false);
    } else {
        if (shadow) shadow->SetEnabled(true);
        icon.color = shop.lockedItemColor;
        if (!worn && data.itemSource != ItemSource::Rewarded) {
            // The price and its coin side by side, centred together.
            caption.Rebuild();
            // The caption shifts right by half the coin's scaled width and the coin goes to its
            // left with a gap of 6. For a coin 40 wide at scale 1 and text bounds starting at -30,
            // the caption stands at 20, its left edge at -10 and the coin at -10 - 6 - 20 = -36.
            const float halfCoin = coin.Rect().Size().x * 0.5f * coin.Node().LocalScale().x;
            SetLocalX(caption.Node(), halfCoin);
            const float left = halfCoin + caption.TextBounds().min.x;
            SetLocalX(coin.Node(), left - 6.0f - halfCoin);
        }
    }
    // One listener is enough for a reused cell: it reads myItemUid and myItemType at the moment of
    // the tap. It holds a Ref and does nothing once the cell is gone.
    if (!myButton) {
        engine::ui::Button& button = Object().AddComponent<engine::ui::Button>();
        myButton = &button;
        engine::Ref<ItemHolderController> self(this);
        button.onClick.AddListener([self] {
            if (!self) return;
            engine::SceneNode& node = self->Node();
            self->Scene().Tweens().Scale(node, 1.0f, 0.5f).From(0.8f).SetEase(engine::Ease::OutBounce);
            shopManager()->ShopItemClicked(ShopItem(self->myItemUid, self->myItemType));
        });
    }
}

void ItemHolderController::TriggerNegativity() {
    ShopManager& shop = *shopManager();
    engine::TweenManager& tweens = Scene().Tweens();
    // Ends an earlier shake first, so the new one starts from the resting rotation and not from a
    // tilted one.
    tweens.Complete("resetError");
    audioManager()->PlaySfx("Error");
    if (shop.activeUiController && shop.activeUiController->shopCoinText)
        engine::ui::TweenColor(tweens, *shop.activeUiController->shopCoinText, shop.equippedTextColor, 0.75f)
            .From(RED);
    // Frame and caption fade from red to the colours SetItemButton gives a locked item with a
    // price, so the cell ends as it was drawn.
    if (bgOutline) engine::ui::TweenColor(tweens, *bgOutline, shop.lockedItemColor, 0.75f).From(RED);
    if (priceText) engine::ui::TweenColor(tweens, *priceText, shop.priceTextColor, 0.75f).From(RED);
    tweens.ShakeRotation(Node(), 0.75f, 15.0f, 15, 90.0f, false, true).From().SetId("resetError");
}

}  // namespace game
