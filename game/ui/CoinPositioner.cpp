/*
 * Places an icon by where a text's first character begins; without a text it throws.
 */
#include "game/ui/CoinPositioner.h"

#include "engine/core/SceneNode.h"

namespace game {

void CoinPositioner::UpdatePos() {
    if (!snapToThis)
        throw engine::MissingReference("the coin icon '" + Object().Name() + "' has no text to stand beside");
    const float x = snapToThis->FirstCharacterTopLeft().x;
    const engine::Vec3 p = snapToThis->Node().Position();
    // With x -40 and p.x 300 the icon's x is -20 + 300 - 110 = 170.
    Node().SetPosition(engine::Vec3(x * 0.5f + p.x - 110.0f, p.y, 1.0f));
}

}  // namespace game
