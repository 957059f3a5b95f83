/*
 * Aims the node at the main camera, then adds a half turn on the right of that rotation, which
 * makes it a turn about the node's own Y axis; without a camera the rotation stays.
 */
#include "game/ui/FaceCamera.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace game {

void FaceCamera::Update() {
    const engine::Camera* camera = Scene().Render().MainCamera();
    if (!camera) return;
    engine::SceneNode& node = Node();
    node.LookAt(camera->Node().Position());
    node.SetRotation(node.Rotation() * engine::AngleAxis(180.0f, engine::Vec3(0, 1, 0)));
}

}  // namespace game
