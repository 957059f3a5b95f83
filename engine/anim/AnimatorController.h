#pragma once
// An animator controller: parameters, and per layer a state machine whose states play
// clips. Loaded from ".controller.json":
//
//   {
//     "parameters": { "Idle": "trigger", "Jump": "bool", "Level": "int",
//                     "Calm": { "type": "bool", "default": true } },
//     "layers": [ {
//       "name": "Body",
//       "weight": 1,                   // layers above the first override the bones their clips move
//       "entry": "Idle",               // the state a layer starts in
//       "states": [
//         { "name": "Idle", "clip": "res:Animations/Character/Idle" },
//         { "name": "Jump", "clip": "res:Animations/Character/Jump", "speed": 1.2, "loop": false,
//           "resetOnEntry": ["Jump"] }   // bools set back to false when the state is entered
//       ],
//       "transitions": [
//         { "from": "Any", "to": "Jump", "when": ["Jump"], "duration": 0.1 },
//         { "from": "Jump", "to": "Idle", "exitTime": 0.9, "duration": 0.2 },
//         { "from": "Idle", "to": "Run", "when": ["Speed > 2", "!Calm"] }
//       ]
//     } ]
//   }
//
// Conditions: "Name" is a trigger that is set or a bool that is true, "!Name" a bool
// that is false, "Name == 3", "Name != 3", "Name > 3", "Name < 3" compare an int.
// A transition fires when all its conditions hold and, with an exit time (normalised:
// 1 is one play of the clip), once that much of the state has played; taking it
// consumes the triggers it tested. "duration" is the cross-fade in seconds (default
// 0.1), "offset" the normalised time the destination starts at (default 0). Transitions
// from "Any" are tried first, in file order, then those of the current state; an "Any"
// transition does not restart the state it leads to unless "canTransitionToSelf".
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Fields.h"

namespace engine {

enum class AnimatorParameterType : int { Trigger = 0, Bool = 1, Int = 2 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    int defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode : int { If = 0, IfNot = 1, Equals = 2, NotEqual = 3, Greater = 4, Less = 5 };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    int threshold = 0;
};

struct AnimatorTransition {
    static constexpr int ANY_STATE = -1;
    int from = ANY_STATE;  // state index, or ANY_STATE
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.0f;  // normalised
    float duration = 0.1f;  // cross-fade, seconds
    float offset = 0.0f;    // normalised start time in the destination
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    Res<AnimationClip> clip;
    float speed = 1.0f;
    bool loop = false;              // the clip's own flag unless the state sets one
    std::vector<int> resetOnEntry;  // bool parameters set to false on entry
    std::vector<int> trackBones;    // per clip track: index into the controller's bones
    std::vector<int> transitions;   // indices into the layer's transitions leaving this state, in order
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    int entryState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // indices into transitions, in order
    std::vector<uint8_t> boneChannels;     // per controller bone: channels any of its clips move
};

class AnimatorController {
public:
    enum Channel : uint8_t { Position = 1, Rotation = 2, Scale = 4 };

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    std::vector<std::string> bones;     // every bone some clip moves
    std::vector<uint8_t> boneChannels;  // per bone: the union over the layers

    // -1 when absent.
    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
};

// The loader of the ".controller.json" kind; throws AssetError naming the file and JSON path.
std::shared_ptr<AnimatorController> LoadAnimatorController(Resources& resources, const std::string& path,
                                                           const std::filesystem::path& file);

}  // namespace engine
