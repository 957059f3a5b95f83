/*
 * Gathers the state of the running game and its saved values into one JSON object. The managers
 * come from RootManager and may each be missing, so each part tests its own chain of pointers
 * before reading. The top-level keys are the same on every call: what does not exist at the moment
 * is written as null, not left out, so a reader can tell "none" from a misspelt key. Nothing is
 * assigned to the game's objects along the way.
 */
#include "app/StateSnapshot.h"

#include <algorithm>

#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "game/character/CharCaster.h"
#include "game/character/CharEquipment.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/economy/ShopManager.h"
#include "game/ui/EndLevelUIController.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PointerArrow.h"
#include "game/ui/PopUpController.h"
#include "game/ui/UITransition.h"

namespace app {
using namespace game;

namespace {
// Gives the enumerator's name, or its number when EnumName knows none, so an unnamed value still
// shows up. A reader must therefore expect a string or a number.
template <class E>
nlohmann::json NameOf(E value) {
    std::string_view name = engine::EnumName(value);
    if (name.empty()) return int(value);
    return std::string(name);
}
}  // namespace

nlohmann::json StateSnapshot(const engine::PrefsStore& prefs) {
    nlohmann::json out = nlohmann::json::object();
    GameplayManager* gm = RootManager::gameplayManager.Get();
    GUIManager* ui = RootManager::uiManager.Get();
    LevelManager* levels = RootManager::levelManager.Get();
    // A default-made json is null. Both arms of ?: must have one type, which is why plain numbers
    // further down are wrapped in json as well.
    out["gameState"] = gm ? NameOf(gm->gameState) : nlohmann::json();
    out["guiActiveState"] = ui ? NameOf(ui->ActiveUIState()) : nlohmann::json();
    out["currentLevel"] = levels ? nlohmann::json(levels->currentLevel()) : nlohmann::json();
    out["prefabLevel"] = levels ? nlohmann::json(levels->prefabLevel()) : nlohmann::json();
    out["collectedCoins"] = gm ? nlohmann::json(gm->collectedCoins) : nlohmann::json();
    // The list can hold references that have become empty, and only those still set are counted:
    // five entries with two empty ones give 3.
    out["livingEnemies"] = gm ? nlohmann::json(std::count_if(gm->enemies.begin(), gm->enemies.end(),
                                                             [](const auto& e) { return bool(e); }))
                              : nlohmann::json();
    // Null is written first and replaced only if the whole chain of pointers holds, the pattern
    // used for the nested parts below too.
    out["playerPosition"] = nullptr;
    if (gm && gm->player && gm->player->transform) {
        const engine::Vec3 p = gm->player->transform->Position();
        out["playerPosition"] = {p.x, p.y, p.z};
    }
    // The character's health (its bar's hit points), null between levels.
    out["playerHealth"] = nullptr;
    if (gm && gm->player && gm->player->movement && gm->player->movement->charHp)
        out["playerHealth"] = gm->player->movement->charHp->currentHp;
    // The player's sphere: where it is in the world and on the screen the main camera
    // draws (render pixels, origin bottom-left), whether it is in view, and its scale.
    out["sphere"] = nullptr;
    // && binds tighter than ?:, so the component is looked up only when all three tests hold.
    const CharCaster* caster = gm && gm->player && gm->player->gameObject
                                   ? gm->player->gameObject->GetComponent<CharCaster>()
                                   : nullptr;
    if (const engine::SceneObject* sphere = caster ? caster->activeKirbyAttack.Get() : nullptr) {
        const engine::Vec3 p = sphere->Node().Position();
        nlohmann::json s = nlohmann::json::object();
        s["position"] = {p.x, p.y, p.z};
        // These two values stand when the sphere's scene has no main camera.
        s["screen"] = nullptr;
        s["onScreen"] = false;
        if (engine::Camera* view = engine::Camera::Main(sphere->OwnerScene())) {
            const engine::Vec3 at = view->WorldToScreenPoint(p);
            // Only x and y are kept. InView below is given viewport coordinates, not these pixels.
            s["screen"] = {at.x, at.y};
            s["onScreen"] = PointerArrow::InView(view->WorldToViewportPoint(p));
        }
        // The x side alone stands for the scale, and it is the local one, without that of any
        // parent.
        s["scale"] = sphere->Node().LocalScale().x;
        out["sphere"] = std::move(s);
    }
    // The uids of the hat and the skin the character wears (null for a type it wears none of).
    out["equipped"] = nullptr;
    if (gm && gm->player && gm->player->equipment) {
        const CharEquipment& worn = *gm->player->equipment;
        nlohmann::json equipped = nlohmann::json::object();
        // A character with a skin but no hat gives "hat": null beside the skin's uid, whereas a
        // missing equipment component leaves all of "equipped" null.
        for (auto [key, type] : {std::pair{"hat", ItemType::Hat}, std::pair{"skin", ItemType::Skin}}) {
            const std::optional<ShopItem> item = worn.GetEquippedItemFor(type);
            equipped[key] = item ? nlohmann::json(item->uid) : nlohmann::json();
        }
        out["equipped"] = std::move(equipped);
    }
    ShopManager* shop = RootManager::shopManager.Get();
    // False means that the shop exists with no controller active; null means that there is no shop
    // manager.
    out["shopOpen"] = shop ? nlohmann::json(bool(shop->activeUiController)) : nlohmann::json();
    out["endLevelScreen"] = nullptr;
    if (ui && ui->EndLevelScreen()) {
        const EndLevelUIController& screen = *ui->EndLevelScreen();
        nlohmann::json e = nlohmann::json::object();
        e["screen"] = NameOf(screen.Screen());
        // Zone and coins are optional on the screen itself, so they can be null inside an object
        // that is present.
        const auto zone = screen.ZoneName();
        e["zone"] = zone ? nlohmann::json(*zone) : nlohmann::json();
        const auto coins = screen.CoinsShown();
        e["coinsShown"] = coins ? nlohmann::json(*coins) : nlohmann::json();
        e["buttons"] = screen.ShownButtons();
        out["endLevelScreen"] = std::move(e);
    }
    // The open dialog: its title and its buttons' captions, positive first.
    out["popUp"] = nullptr;
    if (ui && ui->PopUpOpen()) {
        // The pointer is tested as well as PopUpOpen, and a missing text field gives an empty
        // string rather than null, so "buttons" has two entries whenever a dialog is described.
        if (const auto* dialog = ui->OpenPopUp()) {
            auto text = [](const engine::Ref<engine::ui::Text>& t) { return t ? t->GetText() : std::string(); };
            out["popUp"] = {{"title", text(dialog->upperTitle)},
                            {"buttons", {text(dialog->positiveButtonText), text(dialog->negativeButtonText)}}};
        }
    }
    out["transitionCard"] = nullptr;
    // TransitionCardUp must be asked first, because the next line follows TransitionCard() without
    // a test of its own.
    if (ui && ui->TransitionCardUp()) {
        const auto& island = ui->TransitionCard()->island;
        out["transitionCard"] = {{"island", island ? nlohmann::json(*island) : nlohmann::json()}};
    }
    nlohmann::json saved = nlohmann::json::object();
    // A row is taken to be an integer or a string. std::get throws for anything else, so a further
    // type in the store needs its own branch here.
    for (const auto& [key, value] : prefs.Rows()) {
        if (const auto* i = std::get_if<int64_t>(&value))
            saved[key] = *i;
        else
            saved[key] = std::get<std::string>(value);
    }
    out["saved"] = std::move(saved);
    // Changes the disk refused, kept to be saved again, and the line telling the player.
    out["unsavedChanges"] = prefs.UnsavedCount();
    // No GUI manager and no warning on show both give an empty string, and so both end as null.
    const std::string warning = ui ? ui->SaveWarningShown() : std::string();
    out["saveWarning"] = warning.empty() ? nlohmann::json() : nlohmann::json(warning);
    return out;
}

}  // namespace app
