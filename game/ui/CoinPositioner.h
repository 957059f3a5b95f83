#pragma once
// The coin icon beside a price: it stands to the left of the text it snaps to, following
// where the text lays out its first character.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Text.h"

namespace game {

class CoinPositioner final : public engine::Component {
public:
    // The text the icon stands beside (the price).
    engine::Ref<engine::ui::Text> snapToThis;

    void Start() override { UpdatePos(); }
    // Puts the icon at (x / 2 + p.x - 110, p.y, 1) in world space, where x is the left of
    // the first character of the text (its own space) and p the text's world position.
    // A text with no characters throws std::out_of_range.
    void UpdatePos();

    static void Reflect(engine::Fields<CoinPositioner>& f) {
        f.Add("snapToThis", &CoinPositioner::snapToThis);
    }
};

}  // namespace game
