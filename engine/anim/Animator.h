#pragma once
// Plays an animator controller on the skeleton under its object: the bones are the
// descendant nodes named like the clips' tracks. Advanced once a frame by the scene's
// AnimatorSystem, after the tweens and before LateUpdate.
//
// Parameters keep their values until set again; a trigger stays set until a
// transition consumes it or it is reset. Clip events fire once each time the playing
// state's time crosses them (every loop of a looping state), and go to every enabled
// component on this object through OnAnimationEvent(name, intParameter); an exception
// in a handler is logged and the other handlers still run. A state that is fading out
// raises no events.
//
// Unknown parameter or state names are logged as warnings and otherwise ignored.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string_view name;     // empty when the layer has nothing to play
    float normalizedTime = 0;  // plays of the clip so far: 1.5 is half-way through the second
    float length = 0;          // the clip's length, seconds
    float speed = 1;           // the state's own speed
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator final : public Component {
public:
    Animator() = default;
    // Copies the settings only; a copy starts playing from its entry states.
    Animator(const Animator& o) : Component(o), controller(o.controller), speed(o.speed) {}

    Res<AnimatorController> controller;
    // Playback speed: multiplies clip time and cross-fades. 0.1 is a crawl, 0 a freeze.
    float speed = 1.0f;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // Jumps at once, without a cross-fade, to `state` at `normalizedTime` of its clip
    // (0 its start, 1 one full play). Layer -1: the first layer that has the state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);

    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int LayerCount() const;
    bool HasState(int layer, std::string_view name) const;

    // Moves time on by `dt` seconds of game time (times `speed`), delivers the events
    // crossed, takes at most one transition per layer and poses the bones.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Animator>& f) {
        f.Add("controller", &Animator::controller).Add("speed", &Animator::speed);
    }

private:
    struct BonePose {
        Vec3 position{0.0f};
        Quat rotation = QuatIdentity();
        Vec3 scale{1.0f};
    };
    struct Playback {
        int state = -1;
        double time = 0.0;      // normalised
        double previous = 0.0;  // normalised, at the start of the last advance
        bool fresh = true;      // entered and not yet advanced: events at its start time fire
    };
    struct Layer {
        Playback current;
        Playback fadingOut;  // the state the cross-fade leaves (when not frozen)
        bool fading = false;
        bool frozenSource = false;  // fading from a frozen pose (a fade that was interrupted)
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        uint32_t serial = 0;  // bumped on every state change, so event handlers can be noticed
        Playback played;      // the stretch of the state played this frame, for its events
        uint32_t playedSerial = 0;
        std::vector<BonePose> pose, sourcePose, output;
    };

    bool Ready();
    void Bind();
    int Parameter(std::string_view name, AnimatorParameterType type, const char* what) const;
    void Enter(int layerIndex, int state, float normalizedTime, float fade);
    void AdvanceLayer(int layerIndex, float dt);
    // Delivers the events the layer's played stretch crossed; false once this animator
    // was destroyed, disabled or given another controller by a handler.
    bool FireEvents(int layerIndex);
    static bool ExitTimeMet(const AnimatorTransition& t, const AnimatorState& s, const Playback& p);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Sample(const AnimatorLayer& layer, const Playback& p, std::vector<BonePose>& out) const;
    void ApplyPose();

    // Runtime state (never copied).
    const AnimatorController* bound_ = nullptr;
    std::vector<int> values_;
    std::vector<Layer> layers_;
    std::vector<Ref<SceneNode>> bones_;
    std::vector<BonePose> rest_;
    std::vector<BonePose> blended_;
    bool registered_ = false;
};

}  // namespace engine
