#pragma once
// The steering hint of the main menu ("ControllerSection"): an animated finger over its
// children "Arrow", "Finger", "Text", "Area" and "Infinity", chosen by its
// ControllerType. Built by the interface manager in its Awake with the section it found;
// keeps the section, the controller type and the finger loop itself.
#include <string>

#include "engine/core/Ref.h"
#include "engine/tween/Sequence.h"
#include "game/ui/SectionTypes.h"

namespace engine {
class SceneObject;
}

namespace game {

class GUIManager;

class ControlsHintSection {
public:
    ControlsHintSection(GUIManager& ui, engine::Ref<engine::SceneObject> section)
        : ui_(ui), section_(std::move(section)) {}

    // The hint in, with its endless loop. Does nothing while it is shown; a
    // ControllerType outside the enum throws std::out_of_range after it was shown.
    void Init();
    // Every part fades out over 0.25 s; then the loop is rewound and stopped and the
    // section hidden.
    void Kill();
    // Rewinds every animation with that id to its start (delay included) and stops it.
    void KillObjAnimLoop(const std::string& animName);
    // The section ("ControllerSection").
    engine::SceneObject* Section() const { return section_.Get(); }

private:
    GUIManager& ui_;
    engine::Ref<engine::SceneObject> section_;
    game::ControllerType controllerType_ = game::ControllerType::DragSideWays;
    // The finger sequence of the HoldToPlay hint.
    engine::Sequence fingerSeq_;
};

}  // namespace game
