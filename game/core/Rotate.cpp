/*
 * Adds a turn scaled by frame time to the node's local rotation.
 */
#include "game/core/Rotate.h"

namespace game {

void Rotate::Update() {
    engine::SceneNode& node = Node();
    // The step stands on the right so that it turns about the object's own axes.
    node.SetLocalRotation(node.LocalRotation() * engine::EulerToQuat(eulerAngles * speed * Time().deltaTime));
}

}  // namespace game
