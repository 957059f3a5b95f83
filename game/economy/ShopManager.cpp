/*
 * Runs the shop: prices and unlocks the catalogue, opens the shop screen, and sells, grants and
 * equips items. A tap enters at ShopItemClicked, which equips an owned item and sends a locked one
 * to TryBuyItem or to BestAdManager; a paid purchase and a granted reward both finish in
 * ItemBought, which saves, unlocks, equips and refreshes the interface. The catalogue lists are
 * the shared state, and LoadSavedItems must mark the owned entries before ownership is read. Icons
 * go into a cache, filled one per frame by LateUpdate or on demand by IconOf.
 */
#include "game/economy/ShopManager.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharEquipment.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/Screens.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopIcons.h"
#include "game/economy/ShopScreens.h"
#include "game/economy/ShopUIController.h"

namespace game {

namespace {
const char* ItemTypeText(ItemType t) {
    switch (t) {
        case ItemType::Hat:
            return "hat";
        case ItemType::Skin:
            return "skin";
    }
    return "item";
}
}  // namespace

void ShopManager::Awake() {
    RootManager::shopManager = this;
    RootManager::itemCatalog = engine::Ref<ItemCatalog>(this, LifeToken());
    AdjustItems();
}

// Stamps each entry with the type of the list it stands in, which LoadSavedItems compares against,
// and overwrites its price from its quality. A price set by hand therefore lasts only for a
// quality outside the four. Runs in Awake because BestAdManager's Start may ask for the saved
// items before this object's own Start.
void ShopManager::AdjustItems() {
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (GameAvailableItem& entry : *GetAvailableItemsFor(type)) {
            entry.itemType = type;
            switch (entry.itemQuality) {
                case ItemQuality::Legendary:
                    entry.itemPrice = LEGENDARY_PRICE;
                    break;
                case ItemQuality::Epic:
                    entry.itemPrice = EPIC_PRICE;
                    break;
                case ItemQuality::Rare:
                    entry.itemPrice = RARE_PRICE;
                    break;
                case ItemQuality::Common:
                    entry.itemPrice = COMMON_PRICE;
                    break;
            }
        }
    }
}

void ShopManager::Start() {
    if (!shopActive) return;
    // If shopButton is already set, no template is instantiated and no listener is added here.
    if (!shopButton) {
        if (!shopUIButton) throw engine::MissingReference("the shop manager has no shopUIButton template");
        // Inside the interface's safe area where it has one, clear of notches and corners.
        engine::SceneObject& ui = shopScreens()->ScreenRoot();
        engine::SceneObject* safeArea = ui.Find("SafeArea");
        engine::SceneObject& o = Scene().Instantiate(*shopUIButton, safeArea ? safeArea : &ui);
        auto* button = o.GetComponentInChildren<engine::ui::Button>(true);
        if (!button) throw engine::MissingReference("the shop button template has no Button");
        shopButton = button;
        button->onClick.AddListener([this] { OpenShopScreen(); });
    }
    // BestAdManager::LoadCurrentUnlockItem may have loaded them already.
    if (!savedItemsLoaded_) LoadSavedItems();
}

void ShopManager::OpenShopScreen() {
    // A second tap while the screen is open would otherwise put another copy on top of it.
    if (activeUiController) return;
    if (!shopUIPrefab) throw engine::MissingReference("the shop manager has no shopUIPrefab template");
    audioManager()->PlaySfx("Button", 0.8f);
    engine::SceneObject& screen = Scene().Instantiate(*shopUIPrefab, &shopScreens()->ScreenRoot());
    auto* controller = screen.GetComponent<ShopUIController>();
    if (!controller) throw engine::MissingReference("the shop screen template has no ShopUIController");
    activeUiController = controller;
}

void ShopManager::LoadSavedItems() {
    savedItemsLoaded_ = true;
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    std::vector<ShopItem> owned = prefs.GetSavedItems();
    // With nothing saved, the basic items become the owned ones and are written at once, so the
    // next load finds them.
    if (owned.empty()) {
        owned = CharEquipment::BASIC_ITEMS();
        prefs.SaveItems(owned);
    }
    // Only ever sets the flag: an entry already unlocked in the catalogue stays so, and a saved
    // item without an entry is passed over.
    for (ItemType type : {ItemType::Hat, ItemType::Skin})
        for (GameAvailableItem& entry : *GetAvailableItemsFor(type))
            for (const ShopItem& item : owned)
                if (item.itemType == entry.itemType && item.uid == entry.itemUID) entry.itemUnlocked = true;
    shopScreens()->UpdateShop();
}

std::vector<ShopManager::GameAvailableItem>* ShopManager::GetAvailableItemsFor(ItemType type) {
    switch (type) {
        case ItemType::Skin:
            return &availableSkinItems;
        case ItemType::Hat:
            return &availableHatItems;
    }
    return nullptr;
}

// An empty optional gives null, while a filled one is either found or throws std::out_of_range.
// The pointer leads into the catalogue list itself, so writes through it change the shop, and it
// holds only while that list is not resized.
ShopManager::GameAvailableItem* ShopManager::GetItemInfo(const std::optional<ShopItem>& item) {
    if (!item) return nullptr;
    std::vector<GameAvailableItem>* entries = GetAvailableItemsFor(item->itemType);
    if (!entries)
        throw std::out_of_range("the shop has no items of type " + std::to_string(int(item->itemType)));
    for (GameAvailableItem& entry : *entries)
        if (entry.itemUID == item->uid) return &entry;
    throw std::out_of_range(std::string("the shop has no ") + ItemTypeText(item->itemType) + " with uid " +
                            std::to_string(item->uid));
}

engine::Res<engine::ui::Sprite> ShopManager::GetItemIcon(const std::optional<ShopItem>& item) {
    GameAvailableItem* info = GetItemInfo(item);
    return info ? info->itemIcon : engine::Res<engine::ui::Sprite>();
}

engine::Res<engine::Template> ShopManager::GetItemObj(const std::optional<ShopItem>& item) {
    GameAvailableItem* info = GetItemInfo(item);
    return info ? info->itemPrefab : engine::Res<engine::Template>();
}

std::string ShopManager::GetItemName(const std::optional<ShopItem>& item) {
    GameAvailableItem* info = GetItemInfo(item);
    return info ? info->itemName : std::string();
}

std::shared_ptr<const engine::ui::Sprite> ShopManager::IconOf(const ShopItem& item) {
    GameAvailableItem* info = GetItemInfo(item);
    if (!info) return nullptr;  // not in the catalogue: no icon
    // Drawn where a GL context is current; elsewhere the entry's own picture.
    PaintIcon(item.itemType, item.uid);
    // A null sprite in the cache marks an icon that failed to draw; the entry's own picture is
    // used for it too.
    if (auto found = icons_.find({int(item.itemType), item.uid}); found != icons_.end() && found->second)
        return found->second;
    return info->itemIcon.Shared();
}

// The flag remembers the attempt, not its success: a failed Create is not repeated for each icon,
// and a painter released by LateUpdate is not built again.
ShopIcons* ShopManager::Painter() {
    if (!painterTried_) {
        painterTried_ = true;
        painter_ = ShopIcons::Create();
    }
    return painter_.get();
}

void ShopManager::PaintIcon(ItemType type, int uid) {
    const std::pair<int, int> key{int(type), uid};
    if (icons_.contains(key)) return;
    ShopIcons* painter = Painter();
    if (!painter) return;
    // A null result is stored as well. Without it LateUpdate would pick the same failing item
    // every frame and never reach the ones after it.
    icons_[key] = painter->Paint(type, uid);
}

void ShopManager::LateUpdate() {
    if (iconsDone_) return;
    const engine::Ref<GameplayManager> gm = gameplayManager();
    const engine::Ref<Screens> ui = screens();
    // Leaves iconsDone_ unset, so the work begins in a later frame once both exist.
    if (!gm || !ui) return;
    // Routines (which build a level) run before the late update: a world not seen before
    // was built in this frame.
    const engine::SceneObject* world = gm->world ? gm->world.Get() : nullptr;
    // The remembered world is only compared by address, never dereferenced. It is updated before
    // the return below, so each newly seen world allows one icon; the rest wait for the main menu
    // or another new world.
    const bool built = world && world != lastWorld_;
    lastWorld_ = world;
    if (!built && (gm->gameState != GameState::MainMenu || ui->ActiveUIState() != UIState::MainMenu)) return;
    // One icon a frame: the first screen that shows one finds it drawn, with no frame
    // spent drawing them all.
    for (ItemType type : {ItemType::Hat, ItemType::Skin})
        for (const GameAvailableItem& entry : *GetAvailableItemsFor(type))
            if (!icons_.contains({int(type), entry.itemUID})) {
                // Nothing can be drawn here, so the walk ends for good and IconOf falls back to
                // the entries' own pictures.
                if (!Painter()) {
                    iconsDone_ = true;
                    return;
                }
                PaintIcon(type, entry.itemUID);
                return;
            }
    // Reached only when each hat and skin has a cache entry. The finished sprites stay alive
    // through icons_ after the painter goes.
    iconsDone_ = true;
    painter_.reset();  // every icon drawn: the stage and its device go
}

// Reads the worn item for the open tab, or the hat when no shop is open. Call it before EquipItem,
// which changes what is worn.
std::optional<ShopItem> ShopManager::WornBefore() const {
    const ItemType type = GetActiveShopType().value_or(ItemType::Hat);
    return gameplayManager()->player->equipment->GetEquippedItemFor(type);
}

// Both cells need redrawing because the "Using" caption moves from one to the other.
void ShopManager::RefreshCells(const ShopItem& item, const std::optional<ShopItem>& previous) {
    ShopScreens& ui = *shopScreens();
    ui.UpdateSingleShopCell(item);
    if (previous) ui.UpdateSingleShopCell(*previous);
}

void ShopManager::ShopItemClicked(const ShopItem& item) {
    GameAvailableItem& info = *GetItemInfo(item);
    if (!info.itemUnlocked) {
        // External items are sold for coins just like Shop ones.
        if (info.itemSource != ItemSource::Rewarded) {
            TryBuyItem(item);
        } else {
            BestAdManager& ads = *adManager();
            // RewardedCompleted takes its request from these members, so they are filled before
            // the call. It comes back through ItemBought and then clears the item and the context.
            ads.currentShopItem = ShopItem(item.uid, item.itemType);
            ads.isCurrentLevelWin = true;
            ads.currentRewardedContext = RewardedContext::ShopUnlock;
            ads.RewardedCompleted();
        }
        return;
    }
    const std::optional<ShopItem> previous = WornBefore();
    gameplayManager()->player->equipment->EquipItem(item);
    RefreshCells(item, previous);
}

void ShopManager::TryBuyItem(const ShopItem& item) {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    const int32_t coins = prefs.coins;
    const int32_t price = GetItemInfo(item)->itemPrice;
    // An exact balance is enough: 500 coins buy an item priced 500 and leave 0, while 499 only
    // make the cell react.
    if (coins < price) {
        shopScreens()->TriggerShopCellNegativity(item);
        return;
    }
    // The price is taken before ItemBought, which shows prefs.coins and counts the label toward
    // it.
    prefs.UpdateCoins(coins - price);
    ItemBought(item, false);
}

// Shared end of purchases, shop grants and claimed reward items. The item is saved and unlocked
// before it is equipped and the cells are redrawn, so the cells already see it as owned.
void ShopManager::ItemBought(const ShopItem& item, bool isUnlockedExternally) {
    GameAvailableItem* info = GetItemInfo(item);
    if (!info)  // before anything is saved
        throw std::out_of_range("the shop has no item " + std::to_string(item.uid) + " of type " +
                                std::to_string(int(item.itemType)));
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    std::vector<ShopItem> saved = prefs.GetSavedItems();
    // Built anew from uid and type, so no reference to a worn instance enters the saved list.
    saved.push_back(ShopItem(item.uid, item.itemType));
    prefs.SaveItems(saved);
    info->itemUnlocked = true;
    const std::optional<ShopItem> previous = WornBefore();
    gameplayManager()->player->equipment->EquipItem(item);
    RefreshCells(item, previous);
    shopScreens()->UpdateCoinText(prefs.coins);
    audioManager()->PlaySfx("ShopBought");
    if (activeUiController && activeUiController->shopCoinText) {
        engine::Ref<engine::ui::Text> text = activeUiController->shopCoinText;
        // Counts from the number on the label, not from the former balance: a label of "1,200"
        // with 700 coins left runs from 1,200 down to 700 in one second. Text that is not a number
        // starts at 0.
        const int64_t from = ParseCoins(text->GetText());
        Scene()
            .Tweens()
            .Count(
                from, prefs.coins, 1.0f,
                [text](std::string_view shown) {
                    // The screen can close before the count ends, so the label is tested at each
                    // step.
                    if (text) text->SetText(std::string(shown));
                },
                engine::DigitGrouping::Thousands)
            .SetTarget(*text);
    }
    // The acquired item was the reward item, so another is chosen. Bought with coins at 60 %, it
    // passes the 60 % on; claimed as a reward, it leaves the next one at 0. This stays last
    // because `item` may refer to currentUnlockItem, which the call replaces.
    BestAdManager& ads = *adManager();
    if (ads.currentUnlockItem && ads.currentUnlockItem->uid == item.uid &&
        ads.currentUnlockItem->itemType == item.itemType)
        ads.IterateCurrentUnlockItem(isUnlockedExternally);
}

std::optional<ItemType> ShopManager::GetActiveShopType() const {
    if (!activeUiController) return std::nullopt;
    return activeUiController->activeTab;
}

std::string ShopManager::FormatCoins(int64_t amount) {
    std::string digits = std::to_string(amount < 0 ? -amount : amount);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 and one before the 5, giving "1,234,567". The test on i keeps "123"
        // from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return amount < 0 ? "-" + out : out;
}

// Reads back what FormatCoins writes: "1,234" gives 1234 and "-1,500" gives -1500.
int64_t ShopManager::ParseCoins(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    try {
        size_t used = 0;
        const int64_t value = std::stoll(digits, &used);
        // stoll stops quietly at the first character it cannot use, so "12a" would pass as 12;
        // comparing the length turns it into 0. Empty or too large text throws and ends as 0 as
        // well.
        return used == digits.size() ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace game
