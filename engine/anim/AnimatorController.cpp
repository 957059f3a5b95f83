/*
 * Turns a controller's JSON into an AnimatorController whose parts refer to each other by index,
 * and looks up its parameters and states by name. Loading runs in dependency order: parameters
 * first, then each layer's states, its entry state and its transitions, because later parts are
 * resolved by name against earlier ones. Once all layers are read, the clips' tracks are mapped
 * onto one bone list shared by the layers. Errors go through LoadContext::Fail, and the code after
 * each call relies on it not returning.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <charconv>

#include "engine/assets/ResourceFields.h"
#include "engine/assets/Resources.h"

namespace engine {

// Linear search with an exact, case-sensitive match. The index is what conditions and resetOnEntry
// store, so the order of `parameters` must not change after loading. Returns -1 when nothing
// matches.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

// A layer out of range, such as -1, gives the same -1 as an unknown name, so callers need not
// check the layer first. State names are unique only within a layer; another layer may use the
// same name for its own state.
int AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= int(layers.size())) return -1;
    const auto& states = layers[size_t(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

namespace {

// Stands for every state in a transition's "from". ReadState refuses it as a state name, so the
// two meanings cannot collide.
constexpr std::string_view ANY = "Any";

// Rejects misspelt keys. Optional fields are looked up by name and skipped when absent, so without
// this check a typo such as "exitTme" would silently leave the default in force. A field added to
// a reader must also be added to its list here.
void OnlyKeys(JsonView j, LoadContext& ctx, std::initializer_list<std::string_view> allowed,
              const char* what) {
    for (const auto& key : j.Keys()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        std::string list;
        for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        ctx.Fail("unknown field '" + key + "' of " + what + " (" + list + ")");
    }
}

// Strips spaces only; tabs and other whitespace stay. The result views the caller's text and is
// empty when the text is all spaces.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A missing or non-string value falls through to the same failure as an unknown word. There is no
// return after Fail.
AnimatorParameterType ReadParameterType(JsonView j, LoadContext& ctx) {
    if (j.IsString()) {
        if (j.String() == "trigger") return AnimatorParameterType::Trigger;
        if (j.String() == "bool") return AnimatorParameterType::Bool;
        if (j.String() == "int") return AnimatorParameterType::Int;
    }
    ctx.Fail("a parameter's type is \"trigger\", \"bool\" or \"int\"");
}

// Accepts a short form, "Jump": "trigger", and a long form, "Level": {"type": "int", "default":
// 2}. Must run before states and transitions are read, since both look parameters up here.
void ReadParameters(AnimatorController& c, JsonView j, LoadContext& ctx) {
    LoadContext::Scope at(ctx, "parameters");
    if (!j.IsObject()) ctx.Fail("expected an object {\"Name\": \"trigger\" | \"bool\" | \"int\"}");
    for (const auto& name : j.Keys()) {
        LoadContext::Scope nameAt(ctx, name);
        JsonView v = j.Get(name);
        AnimatorParameter p;
        p.name = name;
        if (v.IsObject()) {
            OnlyKeys(v, ctx, {"type", "default"}, "a parameter");
            {
                LoadContext::Scope typeAt(ctx, "type");
                p.type = ReadParameterType(v.Get("type"), ctx);
            }
            // The type has to be known by now, because it decides how the default is parsed.
            // Without a default, the parameter keeps AnimatorParameter's own initial value.
            if (JsonView d = v.Get("default"); d.Valid()) {
                LoadContext::Scope defAt(ctx, "default");
                if (p.type == AnimatorParameterType::Int) {
                    FieldCodec<int>::Read(p.defaultValue, d, ctx);
                } else {
                    // Values of all types share one numeric field, so true is stored as 1 and
                    // false as 0.
                    bool b = false;
                    FieldCodec<bool>::Read(b, d, ctx);
                    p.defaultValue = b ? 1 : 0;
                }
            }
        } else {
            p.type = ReadParameterType(v, ctx);
        }
        c.parameters.push_back(std::move(p));
    }
}

// Parses one condition: either a comparison on an int, "Level > 2", or a bare name that tests a
// bool or trigger, "Jump" or "!Calm". Comparisons are tried first; otherwise the ! inside "Level
// != 2" would never be seen as part of an operator.
AnimatorCondition ParseCondition(const AnimatorController& c, std::string_view text, LoadContext& ctx) {
    AnimatorCondition cond;
    std::string_view s = Trim(text);
    static constexpr std::pair<std::string_view, ConditionMode> kOps[] = {{"==", ConditionMode::Equals},
                                                                          {"!=", ConditionMode::NotEqual},
                                                                          {">", ConditionMode::Greater},
                                                                          {"<", ConditionMode::Less}};
    // An operator is searched for anywhere in the text, so a parameter whose name contains one of
    // these symbols cannot be used in a condition. There is no >= or <=: "Level >= 2" matches ">",
    // leaves "= 2" as the number and fails below.
    for (const auto& [op, mode] : kOps) {
        auto pos = s.find(op);
        if (pos == std::string_view::npos) continue;
        std::string_view name = Trim(s.substr(0, pos));
        std::string_view number = Trim(s.substr(pos + op.size()));
        cond.parameter = c.FindParameter(name);
        if (cond.parameter < 0) ctx.Fail("no parameter '" + std::string(name) + "' in this controller");
        if (c.parameters[size_t(cond.parameter)].type != AnimatorParameterType::Int)
            ctx.Fail("'" + std::string(name) + "' is not an int, so it cannot be compared");
        // from_chars stops at the first character it cannot use, so comparing `end` with the end
        // of the text rejects trailing characters as in "2x". An empty number, a leading + and an
        // overflowing value fail too; a minus sign is accepted.
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), cond.threshold);
        if (ec != std::errc() || end != number.data() + number.size())
            ctx.Fail("expected a whole number after '" + std::string(op) + "'");
        cond.mode = mode;
        return cond;
    }
    bool negated = !s.empty() && s.front() == '!';
    // Trimming again lets "! Calm" mean the same as "!Calm".
    if (negated) s = Trim(s.substr(1));
    cond.parameter = c.FindParameter(s);
    if (cond.parameter < 0) ctx.Fail("no parameter '" + std::string(s) + "' in this controller");
    AnimatorParameterType type = c.parameters[size_t(cond.parameter)].type;
    // A bare int has no truth value here, so it must be compared explicitly.
    if (type == AnimatorParameterType::Int)
        ctx.Fail("'" + std::string(s) + "' is an int: compare it (==, !=, >, <)");
    if (negated && type == AnimatorParameterType::Trigger)
        ctx.Fail("'" + std::string(s) + "' is a trigger: it can only be tested as set");
    cond.mode = negated ? ConditionMode::IfNot : ConditionMode::If;
    return cond;
}

// Does the job of FindState for a layer still being built, which is not yet in the controller's
// list.
int StateIndex(const AnimatorLayer& layer, std::string_view name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return int(i);
    return -1;
}

// Builds the state in a local and appends it last, so the duplicate-name test sees only the states
// before it. Parameters must already be loaded for resetOnEntry.
void ReadState(AnimatorController& c, AnimatorLayer& layer, JsonView j, LoadContext& ctx) {
    if (!j.IsObject()) ctx.Fail("a state is {\"name\", \"clip\", ...}");
    OnlyKeys(j, ctx, {"name", "clip", "speed", "loop", "resetOnEntry"}, "a state");
    AnimatorState state;
    {
        LoadContext::Scope at(ctx, "name");
        FieldCodec<std::string>::Read(state.name, j.Get("name"), ctx);
        if (state.name.empty()) ctx.Fail("a state needs a name");
        if (state.name == ANY) ctx.Fail("'Any' names every state in transitions; choose another state name");
        if (StateIndex(layer, state.name) >= 0) ctx.Fail("a second state named '" + state.name + "'");
    }
    {
        LoadContext::Scope at(ctx, "clip");
        if (!j.Get("clip").Valid()) ctx.Fail("a state needs a clip \"res:Animations/...\"");
        FieldCodec<Res<AnimationClip>>::Read(state.clip, j.Get("clip"), ctx);
        // The clip is dereferenced just below and again when bones are mapped, so a state never
        // gets through with a null one.
        if (!state.clip) ctx.Fail("a state needs a clip \"res:Animations/...\"");
    }
    // The clip's own setting is the default; an explicit "loop" in the state overrides it, so one
    // clip can loop in one state and play once in another.
    state.loop = state.clip->loop;
    if (JsonView v = j.Get("speed"); v.Valid()) {
        LoadContext::Scope at(ctx, "speed");
        FieldCodec<float>::Read(state.speed, v, ctx);
        if (state.speed < 0.0f) ctx.Fail("a state's speed cannot be negative");
    }
    if (JsonView v = j.Get("loop"); v.Valid()) {
        LoadContext::Scope at(ctx, "loop");
        FieldCodec<bool>::Read(state.loop, v, ctx);
    }
    if (JsonView v = j.Get("resetOnEntry"); v.Valid()) {
        LoadContext::Scope at(ctx, "resetOnEntry");
        std::vector<std::string> names;
        FieldCodec<std::vector<std::string>>::Read(names, v, ctx);
        // Names become parameter indices now, so a typo or a parameter of another type fails at
        // load time. An empty list is allowed.
        for (const auto& n : names) {
            int p = c.FindParameter(n);
            if (p < 0 || c.parameters[size_t(p)].type != AnimatorParameterType::Bool)
                ctx.Fail("'" + n + "' is not a bool parameter of this controller");
            state.resetOnEntry.push_back(p);
        }
    }
    layer.states.push_back(std::move(state));
}

// Needs all the layer's states in place, because "from" and "to" are resolved to state indices. A
// transition therefore stays inside its own layer.
void ReadTransition(AnimatorController& c, AnimatorLayer& layer, JsonView j, LoadContext& ctx) {
    if (!j.IsObject()) ctx.Fail("a transition is {\"from\", \"to\", \"when\", ...}");
    OnlyKeys(j, ctx, {"from", "to", "when", "exitTime", "duration", "offset", "canTransitionToSelf"},
             "a transition");
    AnimatorTransition t;
    auto readState = [&](const char* key, bool allowAny) {
        LoadContext::Scope at(ctx, key);
        std::string name;
        FieldCodec<std::string>::Read(name, j.Get(key), ctx);
        // Only "from" allows this. In "to", "Any" goes on to the state lookup and fails, since no
        // state can bear that name.
        if (allowAny && name == ANY) return AnimatorTransition::ANY_STATE;
        int s = StateIndex(layer, name);
        if (s < 0) ctx.Fail("no state '" + name + "' in layer '" + layer.name + "'");
        return s;
    };
    if (!j.Get("from").Valid()) ctx.Fail("a transition needs \"from\": a state or \"Any\"");
    if (!j.Get("to").Valid()) ctx.Fail("a transition needs \"to\": a state");
    t.from = readState("from", true);
    t.to = readState("to", false);
    if (JsonView when = j.Get("when"); when.Valid()) {
        LoadContext::Scope at(ctx, "when");
        if (!when.IsArray())
            ctx.Fail("expected an array of conditions such as [\"Jump\", \"!Calm\", \"Level > 2\"]");
        for (size_t i = 0; i < when.Size(); ++i) {
            LoadContext::Index idx(ctx, i);
            if (!when[i].IsString()) ctx.Fail("a condition is a text such as \"Jump\" or \"Level > 2\"");
            t.conditions.push_back(ParseCondition(c, when[i].String(), ctx));
        }
    }
    if (JsonView v = j.Get("exitTime"); v.Valid()) {
        LoadContext::Scope at(ctx, "exitTime");
        FieldCodec<float>::Read(t.exitTime, v, ctx);
        if (t.exitTime < 0.0f) ctx.Fail("an exit time cannot be negative");
        // Kept apart from the value so that an exit time of 0 still counts as given.
        t.hasExitTime = true;
    }
    if (JsonView v = j.Get("duration"); v.Valid()) {
        LoadContext::Scope at(ctx, "duration");
        FieldCodec<float>::Read(t.duration, v, ctx);
        if (t.duration < 0.0f) ctx.Fail("a cross-fade cannot last a negative time");
    }
    if (JsonView v = j.Get("offset"); v.Valid()) {
        LoadContext::Scope at(ctx, "offset");
        FieldCodec<float>::Read(t.offset, v, ctx);
        if (t.offset < 0.0f) ctx.Fail("an offset cannot be negative");
    }
    if (JsonView v = j.Get("canTransitionToSelf"); v.Valid()) {
        LoadContext::Scope at(ctx, "canTransitionToSelf");
        FieldCodec<bool>::Read(t.canTransitionToSelf, v, ctx);
    }
    // An empty "when" array counts as no conditions, so it too needs an exit time.
    if (t.conditions.empty() && !t.hasExitTime)
        ctx.Fail("a transition needs conditions (\"when\") or an exit time, or it would fire every frame");
    // Taken before the push_back below, so it is the position the new transition will get: 3 when
    // three are already stored. The Any list and each state's list hold such indices in file
    // order, so `transitions` must not be reordered or erased from later.
    int index = int(layer.transitions.size());
    if (t.from == AnimatorTransition::ANY_STATE)
        layer.anyStateTransitions.push_back(index);
    else
        layer.states[size_t(t.from)].transitions.push_back(index);
    layer.transitions.push_back(std::move(t));
}

// One bit for each channel the track has keys for; a track with no keys gives 0. The cast is
// needed because | promotes its operands to int.
uint8_t ChannelsOf(const BoneTrack& track) {
    return uint8_t((track.position.empty() ? 0 : AnimatorController::Position) |
                   (track.rotation.empty() ? 0 : AnimatorController::Rotation) |
                   (track.scale.empty() ? 0 : AnimatorController::Scale));
}

// Finds the bone or appends it. `bones` and `boneChannels` grow together to stay parallel; the
// channel entry starts at 0 and is filled in once the mapping is done.
int BoneIndex(AnimatorController& c, const std::string& bone) {
    for (size_t i = 0; i < c.bones.size(); ++i)
        if (c.bones[i] == bone) return int(i);
    c.bones.push_back(bone);
    c.boneChannels.push_back(0);
    return int(c.bones.size() - 1);
}

}  // namespace

// The controller is returned only after everything has been read and linked, so a failure never
// hands out a half-built one.
std::shared_ptr<AnimatorController> LoadAnimatorController(Resources& resources, const std::string&,
                                                           const std::filesystem::path& file) {
    JsonDocument doc(resources, file, "a controller must be a JSON object");
    LoadContext& ctx = doc.ctx;
    JsonView j = doc.root;
    OnlyKeys(j, ctx, {"parameters", "layers"}, "a controller");

    auto c = std::make_shared<AnimatorController>();
    if (JsonView p = j.Get("parameters"); p.Valid()) ReadParameters(*c, p, ctx);

    LoadContext::Scope layersAt(ctx, "layers");
    JsonView layers = j.Get("layers");
    if (!layers.IsArray() || layers.Size() == 0) ctx.Fail("a controller needs at least one layer");
    for (size_t li = 0; li < layers.Size(); ++li) {
        LoadContext::Index idx(ctx, li);
        JsonView lj = layers[li];
        if (!lj.IsObject()) ctx.Fail("a layer is {\"name\", \"entry\", \"states\", \"transitions\"}");
        OnlyKeys(lj, ctx, {"name", "weight", "entry", "states", "transitions"}, "a layer");
        AnimatorLayer layer;
        if (JsonView v = lj.Get("name"); v.Valid()) {
            LoadContext::Scope at(ctx, "name");
            FieldCodec<std::string>::Read(layer.name, v, ctx);
        }
        if (JsonView v = lj.Get("weight"); v.Valid()) {
            LoadContext::Scope at(ctx, "weight");
            FieldCodec<float>::Read(layer.weight, v, ctx);
            if (layer.weight < 0.0f || layer.weight > 1.0f) ctx.Fail("a layer's weight lies between 0 and 1");
        }
        {
            // States come first whatever their position in the file, since the entry state and the
            // transitions are looked up among them.
            LoadContext::Scope at(ctx, "states");
            JsonView states = lj.Get("states");
            if (!states.IsArray() || states.Size() == 0) ctx.Fail("a layer needs at least one state");
            for (size_t si = 0; si < states.Size(); ++si) {
                LoadContext::Index sidx(ctx, si);
                ReadState(*c, layer, states[si], ctx);
            }
        }
        {
            LoadContext::Scope at(ctx, "entry");
            JsonView entry = lj.Get("entry");
            if (!entry.Valid()) ctx.Fail("a layer needs an entry state");
            std::string name;
            FieldCodec<std::string>::Read(name, entry, ctx);
            layer.entryState = StateIndex(layer, name);
            if (layer.entryState < 0) ctx.Fail("no state '" + name + "' in this layer");
        }
        if (JsonView tr = lj.Get("transitions"); tr.Valid()) {
            LoadContext::Scope at(ctx, "transitions");
            if (!tr.IsArray()) ctx.Fail("expected an array of transitions");
            for (size_t ti = 0; ti < tr.Size(); ++ti) {
                LoadContext::Index tidx(ctx, ti);
                ReadTransition(*c, layer, tr[ti], ctx);
            }
        }
        c->layers.push_back(std::move(layer));
    }

    // Bones are shared by all layers; each state maps its clip's tracks onto them.
    for (auto& layer : c->layers) {
        for (auto& state : layer.states) {
            // Gives trackBones one entry per track in track order, so trackBones[t] always belongs
            // to tracks[t]. Tracks naming the same bone, in this or another layer, get the same
            // index.
            for (const auto& track : state.clip->tracks)
                state.trackBones.push_back(BoneIndex(*c, track.bone));
        }
    }
    // A separate pass, because the arrays are sized by the final bone count. If layer 0 animates A
    // and B and layer 1 animates B and C, the shared list is A, B, C; both arrays have three
    // entries, and layer 0 holds 0 for C.
    for (auto& layer : c->layers) {
        layer.boneChannels.assign(c->bones.size(), 0);
        for (const auto& state : layer.states) {
            for (size_t t = 0; t < state.trackBones.size(); ++t) {
                const size_t bone = size_t(state.trackBones[t]);
                const uint8_t channels = ChannelsOf(state.clip->tracks[t]);
                // ORed over all states, so a bit means that at least one state of the layer
                // animates that channel, not that each does. The controller's own array gathers
                // the same over all layers.
                layer.boneChannels[bone] |= channels;
                c->boneChannels[bone] |= channels;
            }
        }
    }
    return c;
}

}  // namespace engine
