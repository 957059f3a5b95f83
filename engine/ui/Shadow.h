#pragma once
// A drop shadow under the graphic on the same object: the same shape again, moved by
// `effectDistance` (local units, x right, y up) in `effectColor`. Enable or disable
// the component to show or hide it.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Shadow : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{4.0f, -4.0f};

    void OnEnable() override;

    static void Reflect(Fields<Shadow>& f) {
        f.Add("effectColor", &Shadow::effectColor).Add("effectDistance", &Shadow::effectDistance);
    }
};

}  // namespace engine::ui
