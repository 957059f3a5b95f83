#pragma once
// A floor of hexagonal tiles, built before the field's first frame: `fieldSize` rows
// of `fieldSize` tiles, every other row shifted by half a tile so that they interlock,
// centred on the field's own position with the tiles' tops at its height (for a tile
// mesh centred on its origin). Columns are spaced by the tile's outer width plus the
// padding, rows by the depth of the tile's "InnerSize" child plus the padding, both
// measured on a probe tile of the field's size.
#include "engine/core/Component.h"
#include "engine/assets/ResourceFields.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"

namespace game {

class HexagonField final : public engine::Component {
public:
    engine::Res<engine::Template> hexagonPrefab;
    int fieldSize = 0;
    float hexagonSize = 1.0f;     // the tile's X and Z scale
    float hexagonHeight = 1.0f;   // its Y scale
    float hexagonPadding = 0.0f;  // world units between neighbours
    engine::Color baseColor, outlineColor, touchedColor;
    float hexagonDecayTime = 1.0f;  // seconds
    bool isRegenerating = false;
    float regenTime = 1.0f;  // seconds

    // Where the probe tile is measured, far from everything.
    static constexpr engine::Vec3 PROBE_POSITION{9999.0f, 9999.0f, 9999.0f};

    void Start() override;

    static void Reflect(engine::Fields<HexagonField>& f) {
        f.Add("hexagonPrefab", &HexagonField::hexagonPrefab)
            .Add("fieldSize", &HexagonField::fieldSize)
            .Add("hexagonSize", &HexagonField::hexagonSize)
            .Add("hexagonHeight", &HexagonField::hexagonHeight)
            .Add("hexagonPadding", &HexagonField::hexagonPadding)
            .Add("baseColor", &HexagonField::baseColor)
            .Add("outlineColor", &HexagonField::outlineColor)
            .Add("touchedColor", &HexagonField::touchedColor)
            .Add("hexagonDecayTime", &HexagonField::hexagonDecayTime)
            .Add("isRegenerating", &HexagonField::isRegenerating)
            .Add("regenTime", &HexagonField::regenTime);
    }
};

}  // namespace game
