#pragma once
// Eyes that blink at random intervals: a second after the object appears, then every
// 1 to 4 whole seconds, both eyes squash to nothing and open again.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class EyeBlink final : public engine::Component {
public:
    engine::Ref<engine::SceneNode> eye1;
    engine::Ref<engine::SceneNode> eye2;

    void Start() override;
    // Tweens each eye's vertical scale to 0.01 over 0.2 s and back, then schedules
    // the next blink.
    void Blink();

    static void Reflect(engine::Fields<EyeBlink>& f) {
        f.Add("eye1", &EyeBlink::eye1).Add("eye2", &EyeBlink::eye2).Method("Blink", &EyeBlink::Blink);
    }
};

}  // namespace game
