/*
 * Builds the field in one pass when the component starts. A throwaway probe tile gives the real
 * width, height and inner depth of the template at the configured scale, and those measures set
 * the spacing of the grid. Each tile is then instantiated under the template's root rotation and
 * receives its colours, timings and size through its HexagonController.
 */
#include "game/arena/HexagonField.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/arena/HexagonController.h"

namespace game {

void HexagonField::Start() {
    if (!hexagonPrefab) throw std::runtime_error("HexagonField: no hexagonPrefab set");
    const engine::Template& tpl = *hexagonPrefab;
    const engine::Quat rotation = tpl.Root().Node().LocalRotation();
    const engine::Vec3 size{hexagonSize, hexagonHeight, hexagonSize};

    // Measure a tile of this size.
    engine::SceneObject& probe = Scene().Instantiate(tpl, PROBE_POSITION, rotation, &Object());
    probe.Node().SetLocalScale(size);
    // Declared outside the block because the spacing is worked out after the probe has been
    // destroyed.
    engine::Bounds outer, inner;
    {
        // The probe goes whatever the measuring finds.
        struct Drop {
            engine::Scene& scene;
            engine::SceneObject& probe;
            ~Drop() { scene.Destroy(probe); }
        } drop{Scene(), probe};
        const engine::MeshRenderer* body = probe.GetComponent<engine::MeshRenderer>();
        const engine::SceneObject* innerObject = probe.Find("InnerSize");
        const engine::MeshRenderer* innerBody =
            innerObject ? innerObject->GetComponent<engine::MeshRenderer>() : nullptr;
        if (!body || !innerBody)
            throw std::runtime_error("HexagonField: the tile template '" + hexagonPrefab.Path() +
                                     "' needs a MeshRenderer and an \"InnerSize\" child with one");
        outer = body->WorldBounds();
        inner = innerBody->WorldBounds();
    }
    // Tested only after the measuring, so a template lacking its renderers is reported even for an
    // empty field.
    if (fieldSize < 1) return;

    const float w = outer.Size().x, h = outer.Size().y, d = inner.Size().z, p = hexagonPadding;
    const int n = fieldSize;
    const engine::Vec3 centre = Node().Position();
    for (int i = 0; i < n; ++i) {
        const float z = (d + p) * float(i) - (d + p) * float(n - 1) * 0.5f;
        const float y = -h * 0.5f;
        // Starts one step left of the first tile, as the inner loop adds a step before placing.
        // With n = 3, w = 2 and p = 0, x starts at -4 and gives -2, 0, 2; odd rows give -1, 1, 3.
        float x = (i % 2 == 1 ? w * 0.5f : 0.0f) - (w + p) * float(n + 1) * 0.5f;
        for (int j = 0; j < n; ++j) {
            x += w + p;
            engine::SceneObject& tile = Scene().Instantiate(tpl, centre + engine::Vec3(x, y, z), rotation, &Object());
            HexagonController* hex = tile.GetComponent<HexagonController>();
            if (!hex)
                throw std::runtime_error("HexagonField: the tile template '" + hexagonPrefab.Path() +
                                         "' has no HexagonController");
            hex->SetHexagon(baseColor, outlineColor, touchedColor, hexagonDecayTime, isRegenerating, regenTime, size);
        }
    }
}

}  // namespace game
