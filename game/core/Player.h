#pragma once
// The player's character as one record: its scene object and the components game code
// reaches through `gameplayManager()->player->...`. Made for each level when the
// character is built and dropped when the level is torn down. Data only.
#include <optional>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

namespace game {

// The character's components; code that reaches into one includes its header.
class CharMovement;
class CharAnimator;
class CharInteractor;
class CharEquipment;
class NameController;

struct Player {
    engine::Ref<CharMovement> movement;
    engine::Ref<CharAnimator> animator;
    engine::Ref<CharInteractor> interactor;
    engine::Ref<CharEquipment> equipment;
    engine::Ref<engine::Rigidbody> rigidBody;
    // The name label; set only when player names are on.
    engine::Ref<NameController> name;
    engine::Ref<engine::SceneObject> gameObject;
    engine::Ref<engine::SceneNode> transform;
};

// The current player, or none between levels. Going through none (->, *) throws
// engine::MissingReference, like any other handle.
class PlayerSlot {
public:
    explicit operator bool() const { return player_.has_value(); }
    Player* operator->() { return &Get(); }
    const Player* operator->() const { return &Get(); }
    Player& operator*() { return Get(); }
    Player& Set(Player player) { return player_.emplace(std::move(player)); }
    void Reset() { player_.reset(); }

private:
    Player& Get() {
        if (!player_) throw engine::MissingReference("there is no player: no level is built");
        return *player_;
    }
    const Player& Get() const { return const_cast<PlayerSlot*>(this)->Get(); }
    std::optional<Player> player_;
};

}  // namespace game
