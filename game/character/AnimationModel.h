#pragma once
// How one animation kind is driven: the animator parameter's name, whether it is a
// bool (or an int when a level is given) rather than a trigger, whether requests
// without the interrupt flag are refused while it is current, and whether a repeated
// request for it fires its trigger again.
#include <string>

namespace game {

class AnimationModel {
public:
    AnimationModel(std::string animName, bool isState, bool isNoninterruptable,
                   bool shouldResetWhenTriggeredAgain)
        : animName(std::move(animName)),
          isState(isState),
          isNoninterruptable(isNoninterruptable),
          shouldResetWhenTriggeredAgain(shouldResetWhenTriggeredAgain) {}

    const std::string animName;
    const bool isState;
    bool isNoninterruptable;
    bool shouldResetWhenTriggeredAgain;
};

}  // namespace game
