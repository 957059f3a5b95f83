/*
 * Plays a controller's states on the bones below a scene node. Each Advance moves the clock of
 * every layer, takes at most one transition per layer, writes the blended pose to the nodes and
 * then raises events. Layers share the parameters in values_, which the setters write and
 * transitions test and clear. State time is counted in plays of the clip, so 1.5 in a looping
 * state is halfway through the second play. Binding is lazy: Ready compares the controller with
 * the bound one and starts everything over when they differ.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// At most this many turns of a looping state raise their events in one frame; more
// only happens with absurd speeds and would flood the handlers.
constexpr double MAX_LOOPS_PER_FRAME = 64.0;

const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Trigger:
            return "trigger";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Int:
            return "int";
    }
    return "?";
}

// Whether `mark` + k for a whole k >= 0 lies in the window (from, to], or [from, to]
// when the window starts a state.
bool CrossesRepeating(double from, double to, double mark, bool inclusiveStart) {
    // The smallest k that brings the mark up to the start of the window, but not below 0. From 1.7
    // to 2.3 with mark 0.25, k = ceil(1.45) = 2, and 2.25 lies in the window.
    double k = std::ceil(from - mark);
    if (k < 0) k = 0;
    // A mark exactly on the start belonged to the previous window, so it moves on a turn unless
    // the state has just begun.
    if (!inclusiveStart && mark + k <= from) k += 1;
    return mark + k <= to;
}

// Neighbouring windows share no instant, so an event on the border between two frames fires once.
// A state's first window includes its start, or an event at time 0 would be missed on entry.
bool InWindow(double at, double from, double to, bool inclusiveStart) {
    return (inclusiveStart ? at >= from : at > from) && at <= to;
}

}  // namespace

// ---- parameters -------------------------------------------------------------------

int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* what) const {
    // All failures give -1 after a warning; the setters then write nothing and the getters return
    // false or 0.
    if (!bound_) {
        Log::Warning("Animator on '{}': {} '{}' ignored: no controller", Object().Name(), what, name);
        return -1;
    }
    int p = bound_->FindParameter(name);
    if (p < 0) {
        Log::Warning("Animator on '{}': the controller has no parameter '{}'", Object().Name(), name);
        return -1;
    }
    if (bound_->parameters[size_t(p)].type != type) {
        Log::Warning("Animator on '{}': parameter '{}' is a {}, not a {}", Object().Name(), name,
                     ParameterTypeName(bound_->parameters[size_t(p)].type), ParameterTypeName(type));
        return -1;
    }
    return p;
}

// A set trigger is stored as 1 and waits until a transition testing it is taken, a state that
// resets it is entered, ResetTrigger is called or the controller is bound anew.
void Animator::SetTrigger(std::string_view name) {
    // Binding comes first, because Bind refills values_ with the defaults and would wipe a value
    // written before it.
    Ready();
    if (int p = Parameter(name, AnimatorParameterType::Trigger, "trigger"); p >= 0) values_[size_t(p)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    Ready();
    if (int p = Parameter(name, AnimatorParameterType::Trigger, "trigger reset"); p >= 0)
        values_[size_t(p)] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    Ready();
    if (int p = Parameter(name, AnimatorParameterType::Bool, "bool"); p >= 0)
        values_[size_t(p)] = value ? 1 : 0;
}

void Animator::SetInteger(std::string_view name, int value) {
    Ready();
    if (int p = Parameter(name, AnimatorParameterType::Int, "int"); p >= 0) values_[size_t(p)] = value;
}

// A getter may be the first call on the animator; the cast lets it bind, so that the controller's
// default values can be read.
bool Animator::GetBool(std::string_view name) const {
    if (!const_cast<Animator*>(this)->Ready()) return false;
    int p = Parameter(name, AnimatorParameterType::Bool, "bool");
    return p >= 0 && values_[size_t(p)] != 0;
}

int Animator::GetInteger(std::string_view name) const {
    if (!const_cast<Animator*>(this)->Ready()) return 0;
    int p = Parameter(name, AnimatorParameterType::Int, "int");
    return p >= 0 ? values_[size_t(p)] : 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    if (!const_cast<Animator*>(this)->Ready()) return false;
    int p = Parameter(name, AnimatorParameterType::Trigger, "trigger");
    return p >= 0 && values_[size_t(p)] != 0;
}

// ---- states -----------------------------------------------------------------------

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!Ready()) {
        Log::Warning("Animator on '{}': cannot play '{}': no controller", Object().Name(), state);
        return;
    }
    int found = -1;
    int li = layer;
    // A negative layer stands for the first layer that has the state; li then carries its index to
    // Enter.
    if (layer < 0) {
        for (li = 0; li < int(bound_->layers.size()); ++li)
            if ((found = bound_->FindState(li, state)) >= 0) break;
    } else {
        found = bound_->FindState(layer, state);
    }
    if (found < 0) {
        Log::Warning("Animator on '{}': no state '{}' to play", Object().Name(), state);
        return;
    }
    // A fade of 0 is a hard cut that also ends a running fade. Playing the state that is already
    // current restarts it.
    Enter(li, found, std::max(normalizedTime, 0.0f), 0.0f);
}

// During a fade this describes the state being entered, since Enter makes it current at once. The
// time is not wrapped: 2.25 is a quarter into the third play. Without a controller, or with a
// layer out of range, the default info comes back.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!const_cast<Animator*>(this)->Ready() || layer < 0 || layer >= int(layers_.size())) return info;
    const Playback& p = layers_[size_t(layer)].current;
    const AnimatorState& s = bound_->layers[size_t(layer)].states[size_t(p.state)];
    info.name = s.name;
    info.normalizedTime = float(p.time);
    info.length = s.clip->length;
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    if (!const_cast<Animator*>(this)->Ready() || layer < 0 || layer >= int(layers_.size())) return false;
    return layers_[size_t(layer)].fading;
}

// Asks the controller itself, so the count is available without binding.
int Animator::LayerCount() const {
    return controller ? int(controller->layers.size()) : 0;
}

bool Animator::HasState(int layer, std::string_view name) const {
    return controller && controller->FindState(layer, name) >= 0;
}

// ---- binding ----------------------------------------------------------------------

bool Animator::Ready() {
    if (!controller) return false;
    if (bound_ != controller.Get()) Bind();
    return true;
}

// Parameters, bones and rest pose are filled before the layers, because Enter writes parameters
// and the layers copy rest_. The rest pose is whatever the nodes hold at this moment, so binding
// after something has posed them takes that pose as rest.
void Animator::Bind() {
    const AnimatorController& c = *controller;
    bound_ = &c;
    values_.clear();
    for (const auto& p : c.parameters) values_.push_back(p.defaultValue);

    const size_t n = c.bones.size();
    bones_.assign(n, Ref<SceneNode>());
    rest_.assign(n, BonePose{});
    blended_.assign(n, BonePose{});
    for (size_t b = 0; b < n; ++b) {
        SceneNode* node = Node().FindDeep(c.bones[b]);
        if (!node) {
            Log::Warning("Animator on '{}': no bone '{}' under it; its keys are ignored", Object().Name(),
                         c.bones[b]);
            // The null entry stays in place, so indices still match the controller's bones and
            // ApplyPose can skip it.
            continue;
        }
        bones_[b] = Ref<SceneNode>(node);
        rest_[b] = BonePose{node->LocalPosition(), node->LocalRotation(), node->LocalScale()};
    }
    layers_.clear();
    layers_.resize(c.layers.size());
    for (size_t li = 0; li < c.layers.size(); ++li) {
        Layer& L = layers_[li];
        // The three buffers get their size here; Sample and Enter later write into them without
        // resizing.
        L.pose = rest_;
        L.sourcePose = rest_;
        L.output = rest_;
        Enter(int(li), c.layers[li].entryState, 0.0f, 0.0f);
    }
}

// The fade is in seconds, the start time in plays of the clip. A fade needs a state to leave, so a
// layer without one cuts straight to the new state.
void Animator::Enter(int layerIndex, int state, float normalizedTime, float fade) {
    Layer& L = layers_[size_t(layerIndex)];
    if (fade > 0.0f && L.current.state >= 0) {
        if (L.fading) {
            // A new transition cuts the running fade short: fade on from the pose shown now.
            std::copy(L.output.begin(), L.output.end(), L.sourcePose.begin());
            // If a fade from A to B is half done when C begins, C fades in from that half-and-half
            // pose, and neither A nor B is advanced further.
            L.frozenSource = true;
        } else {
            // The old state keeps moving while it fades out, but from the next frame on only the
            // new one raises events and is tested for transitions.
            L.fadingOut = L.current;
            L.frozenSource = false;
        }
        L.fading = true;
        L.fadeElapsed = 0.0f;
        L.fadeDuration = fade;
    } else {
        L.fading = false;
    }
    // With both times equal and the fresh flag set, the first window includes its start, so an
    // event exactly at the starting time is raised.
    L.current = Playback{state, double(normalizedTime), double(normalizedTime), true};
    // The count tells FireEvents that a handler has changed the state, even when the same state
    // was entered again.
    ++L.serial;
    for (int p : bound_->layers[size_t(layerIndex)].states[size_t(state)].resetOnEntry)
        values_[size_t(p)] = 0;
}

// ---- the frame --------------------------------------------------------------------

void Animator::Advance(float dt) {
    if (!Ready()) return;
    // A negative animator speed counts as 0. Fades run on the same scaled time, so pausing the
    // animator pauses them too.
    const float scaled = dt * std::max(speed, 0.0f);
    // Layers run in order on shared parameters, so a trigger used by one layer is already cleared
    // when the next layer tests it.
    for (size_t li = 0; li < layers_.size(); ++li) AdvanceLayer(int(li), scaled);
    ApplyPose();
    // Events last, so that handlers see the pose of the moment they mark.
    for (size_t li = 0; li < layers_.size(); ++li) {
        if (!FireEvents(int(li))) return;
    }
}

void Animator::AdvanceLayer(int layerIndex, float dt) {
    const AnimatorLayer& layer = bound_->layers[size_t(layerIndex)];
    Layer& L = layers_[size_t(layerIndex)];
    auto advance = [&](Playback& p) {
        const AnimatorState& s = layer.states[size_t(p.state)];
        p.previous = p.time;
        // For example 0.1 s at speed 2 in a clip of 0.5 s adds 0.1 * 2 / 0.5 = 0.4 plays.
        p.time += double(dt) * double(s.speed) / double(s.clip->length);
    };
    advance(L.current);
    if (L.fading) {
        if (!L.frozenSource) advance(L.fadingOut);
        L.fadeElapsed += dt;
        // Ended before transitions are tested, so one taken in this same frame fades from the live
        // state and not from a frozen pose.
        if (L.fadeElapsed >= L.fadeDuration) L.fading = false;
    }
    // Copied because a transition below overwrites L.current, while FireEvents still has to raise
    // the events of the stretch just played.
    const Playback played = L.current;
    L.played = played;
    // Cleared after the copy, so the played stretch still knows that it was the state's first.
    L.current.fresh = false;

    auto tryTake = [&](int index) {
        const AnimatorTransition& t = layer.transitions[size_t(index)];
        if (!ExitTimeMet(t, layer.states[size_t(played.state)], played) || !ConditionsHold(t)) return false;
        // Triggers are cleared only once the exit time and all conditions hold, so a refused
        // transition leaves them for the next candidate.
        for (const auto& c : t.conditions)
            if (bound_->parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                values_[size_t(c.parameter)] = 0;
        Enter(layerIndex, t.to, t.offset, t.duration);
        return true;
    };
    // Transitions from any state go before the state's own, and the first in list order that holds
    // wins. The lambda lets one return leave both loops.
    [&] {
        for (int index : layer.anyStateTransitions) {
            const AnimatorTransition& t = layer.transitions[size_t(index)];
            // Without this, a condition that stays true would restart the target state every
            // frame.
            if (t.to == played.state && !t.canTransitionToSelf) continue;
            if (tryTake(index)) return;
        }
        for (int index : layer.states[size_t(played.state)].transitions)
            if (tryTake(index)) return;
    }();
    // Read after the transitions, so the layer's own change of state is not mistaken for one made
    // by an event handler.
    L.playedSerial = L.serial;
}

// Returns false when event work must stop for all layers, because this animator died, was disabled
// or got another controller; true lets Advance go on with the next layer.
bool Animator::FireEvents(int layerIndex) {
    const Layer& L = layers_[size_t(layerIndex)];
    const Playback p = L.played;
    const uint32_t serial = L.playedSerial;
    const AnimatorState& s = bound_->layers[size_t(layerIndex)].states[size_t(p.state)];
    const AnimationClip& clip = *s.clip;
    // A state with negative speed runs backwards and raises no events.
    if (clip.events.empty() || p.time < p.previous) return true;
    double firstTurn = 0.0, lastTurn = 0.0;
    // A state that does not loop has only turn 0. For a loop going from 0.9 to 2.1, turns 0 to 2
    // are tried: an event at fraction 0.05 gives 0.05, 1.05 and 2.05, and the last two fire.
    if (s.loop) {
        firstTurn = std::floor(p.previous);
        lastTurn = std::min(std::floor(p.time), firstTurn + MAX_LOOPS_PER_FRAME);
    }
    const auto& components = Object().Components();
    for (double turn = firstTurn; turn <= lastTurn; turn += 1.0) {
        for (const AnimationEvent& e : clip.events) {
            double at = turn + double(e.time) / double(clip.length);
            if (!InWindow(at, p.previous, p.time, p.fresh)) continue;
            // Handlers may add components, destroy things or change this animator.
            for (size_t i = 0; i < components.size(); ++i) {
                // Looked up by index each time, because a handler that adds a component can
                // reallocate the vector and would void an iterator.
                Component* c = components[i].get();
                if (c == this || c->Dead() || !c->IsActiveAndEnabled()) continue;
                Scene().SafeCall(*c, "OnAnimationEvent",
                                 [&] { c->OnAnimationEvent(e.name, e.intParameter); });
                if (Dead() || !IsActiveAndEnabled() || bound_ != controller.Get()) return false;
            }
            // A handler moved this layer to another state: the rest of the stretch is gone.
            if (layers_[size_t(layerIndex)].serial != serial) return true;
        }
    }
    return true;
}

bool Animator::ExitTimeMet(const AnimatorTransition& t, const AnimatorState& s, const Playback& p) {
    if (!t.hasExitTime) return true;
    // Below one play of a looping state the exit comes round again every turn.
    if (s.loop && t.exitTime < 1.0f) return CrossesRepeating(p.previous, p.time, double(t.exitTime), p.fresh);
    // Here the exit stays met once passed, so a condition that comes true later can still take the
    // transition.
    return p.time >= double(t.exitTime);
}

// All conditions must hold, and an empty list holds, which leaves the decision to the exit time if
// there is one.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        int v = values_[size_t(c.parameter)];
        switch (c.mode) {
            case ConditionMode::If:
                if (v == 0) return false;
                break;
            case ConditionMode::IfNot:
                if (v != 0) return false;
                break;
            case ConditionMode::Equals:
                if (v != c.threshold) return false;
                break;
            case ConditionMode::NotEqual:
                if (v == c.threshold) return false;
                break;
            case ConditionMode::Greater:
                if (v <= c.threshold) return false;
                break;
            case ConditionMode::Less:
                if (v >= c.threshold) return false;
                break;
        }
    }
    return true;
}

// ---- posing -----------------------------------------------------------------------

void Animator::Sample(const AnimatorLayer& layer, const Playback& p, std::vector<BonePose>& out) const {
    const AnimatorState& s = layer.states[size_t(p.state)];
    const AnimationClip& clip = *s.clip;
    double turns = p.time < 0 ? 0 : p.time;
    // The state's loop flag decides, not the clip's: time 2.25 gives 0.25 when looping and holds
    // at 1 otherwise. Times below 0, from a negative speed, hold at the start.
    double fraction = s.loop ? turns - std::floor(turns) : std::min(turns, 1.0);
    float t = float(fraction * double(clip.length));
    // Back to rest first, so a bone keyed by another state of this layer does not keep that
    // state's last pose when this clip has no keys for it.
    for (size_t b = 0; b < out.size(); ++b)
        if (layer.boneChannels[b]) out[b] = rest_[b];
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const BoneTrack& track = clip.tracks[i];
        BonePose& pose = out[size_t(s.trackBones[i])];
        if (!track.position.empty()) pose.position = clip.SamplePosition(track, t, s.loop);
        if (!track.rotation.empty()) pose.rotation = clip.SampleRotation(track, t, s.loop);
        if (!track.scale.empty()) pose.scale = clip.SampleScale(track, t, s.loop);
    }
}

// Works layer by layer: sample the current state, fade it with the source if needed, lay the
// result over the layers before it. The nodes are written once, at the end.
void Animator::ApplyPose() {
    const AnimatorController& c = *bound_;
    const size_t n = c.bones.size();
    // Starting from rest each frame keeps a partly weighted layer from blending with its own
    // result of the frame before.
    std::copy(rest_.begin(), rest_.end(), blended_.begin());
    for (size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = c.layers[li];
        Layer& L = layers_[li];
        Sample(layer, L.current, L.pose);
        if (L.fading) {
            if (!L.frozenSource) Sample(layer, L.fadingOut, L.sourcePose);
            // With 0.075 s of a 0.3 s fade gone, w = 0.25: a quarter of the new state and three
            // quarters of the source.
            float w = L.fadeDuration > 0.0f ? Clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
            for (size_t b = 0; b < n; ++b) {
                if (!layer.boneChannels[b]) continue;
                // Kept in the layer because Enter takes this pose as the source when another
                // transition cuts the fade short.
                L.output[b].position = glm::mix(L.sourcePose[b].position, L.pose[b].position, w);
                L.output[b].rotation = glm::slerp(L.sourcePose[b].rotation, L.pose[b].rotation, w);
                L.output[b].scale = glm::mix(L.sourcePose[b].scale, L.pose[b].scale, w);
            }
        } else {
            for (size_t b = 0; b < n; ++b)
                if (layer.boneChannels[b]) L.output[b] = L.pose[b];
        }
        // The first layer counts in full whatever its weight says, so the rest pose does not show
        // through it.
        const float weight = li == 0 ? 1.0f : layer.weight;
        for (size_t b = 0; b < n; ++b) {
            // A layer overlays only the channels its mask names for the bone; the others keep what
            // the layers before it gave.
            const uint8_t ch = layer.boneChannels[b];
            if (!ch) continue;
            BonePose& out = blended_[b];
            const BonePose& in = L.output[b];
            if (ch & AnimatorController::Position) out.position = glm::mix(out.position, in.position, weight);
            if (ch & AnimatorController::Rotation)
                out.rotation = glm::slerp(out.rotation, in.rotation, weight);
            if (ch & AnimatorController::Scale) out.scale = glm::mix(out.scale, in.scale, weight);
        }
    }
    for (size_t b = 0; b < n; ++b) {
        SceneNode* node = bones_[b].Get();
        if (!node) continue;
        const uint8_t ch = c.boneChannels[b];
        const BonePose& pose = blended_[b];
        // A channel that the controller does not drive keeps the node's present value, so other
        // code can move it.
        Vec3 p = (ch & AnimatorController::Position) ? pose.position : node->LocalPosition();
        // Normalised because several slerps in a row can drift from unit length.
        Quat r = (ch & AnimatorController::Rotation) ? glm::normalize(pose.rotation) : node->LocalRotation();
        Vec3 s = (ch & AnimatorController::Scale) ? pose.scale : node->LocalScale();
        // An unchanged bone is left alone, so what hangs on it is not marked as moved.
        if (p == node->LocalPosition() && r == node->LocalRotation() && s == node->LocalScale()) continue;
        node->SetLocal(p, r, s);
    }
}

// ---- lifecycle --------------------------------------------------------------------

void Animator::OnEnable() {
    Scene().Animators().Add(*this);
    registered_ = true;
}

void Animator::OnDisable() {
    // The flag makes a repeated disable, or one without an enable before it, do nothing.
    if (!registered_) return;
    registered_ = false;
    // The system is looked up and tested for null, so disabling also works when the scene has
    // none.
    if (AnimatorSystem* s = Scene().FindService<AnimatorSystem>()) s->Remove(*this);
}

}  // namespace engine
