#pragma once
// Spinning coins placed together do not spin in step: at its first frame a coin
// starts its animator's "CoinAnimation" state at a random point of the clip.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class CoinAnimationController final : public engine::Component {
public:
    static constexpr const char* STATE = "CoinAnimation";

    void Start() override;

    static void Reflect(engine::Fields<CoinAnimationController>&) {}
};

}  // namespace game
