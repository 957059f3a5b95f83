/*
 * Turns a clip's JSON into checked lists of keys and events, and reads values between those keys.
 * LoadAnimationClip reads the length first, because key and event times are tested against it,
 * then the default interpolation that tracks inherit, then tracks and events. Anything malformed
 * ends in ctx.Fail, which does not return, so a clip that comes back is complete. The three Sample
 * methods share SampleKeys, which relies on the loader having left the keys in time order.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/Fields.h"

namespace engine {

namespace {

// Overloaded with the Quat version below, so that SampleKeys can blend either kind of key with the
// same call.
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
Quat Mix(Quat a, Quat b, float t) {
    return glm::slerp(a, b, t);
}

// The pair of keys around `time` and the blend factor between them.
template <class Key>
auto SampleKeys(const std::vector<Key>& keys, Interpolation mode, float time, float length, bool loop) {
    using V = decltype(Key::value);
    // A lone key has no neighbour to blend with, so it holds for the whole clip, looping or not.
    if (keys.size() == 1) return keys.front().value;
    const Key* a;
    const Key* b;
    float ta, tb;
    // Outside the keys no pair encloses the time. The >= also sends the last key's exact time
    // here, so the search below is sure to find a later key.
    if (time < keys.front().time || time >= keys.back().time) {
        if (!loop) return time < keys.front().time ? keys.front().value : keys.back().value;
        // The wrap segment, from the last key to the first one of the next turn.
        a = &keys.back();
        b = &keys.front();
        ta = keys.back().time;
        // The first key is placed one turn later. With length 1 and keys at 0.2 and 0.8 the
        // segment runs from 0.8 to 1.2; time 0.1 becomes 1.1, and u = 0.3 / 0.4 = 0.75 of the way
        // to the first key.
        tb = keys.front().time + length;
        if (time < keys.front().time) time += length;
    } else {
        // Finds the first key later than the time. It is neither the first key nor the end,
        // because the test above took those cases, so both it and its predecessor exist.
        auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
        b = &*next;
        a = &*(next - 1);
        ta = a->time;
        tb = b->time;
    }
    // In the wrap segment this is the last key, which a looping step track holds until the first
    // key's time comes round.
    if (mode == Interpolation::Step) return a->value;
    float span = tb - ta;
    // The wrap segment has no width when the first key is at 0 and the last at the clip's length;
    // the first key's value is returned without dividing by zero.
    if (span <= 0.0f) return b->value;
    float u = Clamp01((time - ta) / span);
    // For example u = 0.25 becomes 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5.
    if (mode == Interpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
    return V(Mix(a->value, b->value, u));
}

const std::pair<std::string_view, Interpolation> kInterpolations[] = {
    {"linear", Interpolation::Linear}, {"smooth", Interpolation::Smooth}, {"step", Interpolation::Step}};

Interpolation ReadInterpolation(JsonView j, LoadContext& ctx) {
    if (j.IsString()) {
        for (const auto& [name, mode] : kInterpolations)
            if (name == j.String()) return mode;
    }
    ctx.Fail("expected \"linear\", \"smooth\" or \"step\"");
}

// A misspelt field fails the load; skipping it would leave the default in force unnoticed.
void CheckKeys(JsonView j, LoadContext& ctx) {
    for (const auto& key : j.Keys()) {
        if (key != "length" && key != "loop" && key != "interpolation" && key != "tracks" && key != "events")
            ctx.Fail("unknown field '" + key + "' of a clip (length, loop, interpolation, tracks, events)");
    }
}

// Reads [[time, x, y, z], ...] with times in [0, length], strictly increasing.
template <class Key, class Convert>
void ReadKeys(std::vector<Key>& out, JsonView j, LoadContext& ctx, float length, Convert convert) {
    if (!j.IsArray() || j.Size() == 0) ctx.Fail("expected an array of keys [time, x, y, z]");
    out.reserve(j.Size());
    for (size_t i = 0; i < j.Size(); ++i) {
        LoadContext::Index at(ctx, i);
        JsonView k = j[i];
        if (!k.IsArray() || k.Size() != 4) ctx.Fail("a key is [time, x, y, z]");
        for (size_t n = 0; n < 4; ++n)
            if (!k[n].IsNumber()) ctx.Fail("a key is four numbers [time, x, y, z]");
        float t = float(k[0].Number());
        if (t < 0.0f || t > length + 1e-5f)
            ctx.Fail("the key's time lies outside the clip (0 to its length)");
        if (!out.empty() && t <= out.back().time) ctx.Fail("key times must increase");
        Key key;
        // The check above lets a time pass by up to 0.00001 beyond the length, to allow for
        // rounding to float; the stored time is brought back to the length.
        key.time = std::min(t, length);
        key.value = convert(Vec3(float(k[1].Number()), float(k[2].Number()), float(k[3].Number())));
        out.push_back(key);
    }
}

}  // namespace

// The caller must first make sure that the channel has keys, as Animator::Sample does, because
// SampleKeys reads the front key at once. The same holds for rotation and scale.
Vec3 AnimationClip::SamplePosition(const BoneTrack& track, float time, bool loopClip) const {
    return SampleKeys(track.position, track.interpolation, time, length, loopClip);
}

Quat AnimationClip::SampleRotation(const BoneTrack& track, float time, bool loopClip) const {
    return SampleKeys(track.rotation, track.interpolation, time, length, loopClip);
}

Vec3 AnimationClip::SampleScale(const BoneTrack& track, float time, bool loopClip) const {
    return SampleKeys(track.scale, track.interpolation, time, length, loopClip);
}

// Returns null when no track bears the name. The pointer leads into tracks, so it is void once
// that vector is changed or the clip is freed.
const BoneTrack* AnimationClip::FindTrack(std::string_view bone) const {
    for (const auto& t : tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

std::shared_ptr<AnimationClip> LoadAnimationClip(Resources& resources, const std::string& path,
                                                 const std::filesystem::path& file) {
    JsonDocument doc(resources, file, "a clip must be a JSON object");
    LoadContext& ctx = doc.ctx;
    JsonView j = doc.root;
    CheckKeys(j, ctx);

    auto clip = std::make_shared<AnimationClip>();
    auto slash = path.find_last_of('/');
    clip->name = slash == std::string::npos ? path : path.substr(slash + 1);
    {
        LoadContext::Scope at(ctx, "length");
        JsonView len = j.Get("length");
        if (!len.Valid()) ctx.Fail("a clip needs its length in seconds");
        // Animator divides by the length, so zero is refused; written as a negated comparison, the
        // test refuses NaN too.
        if (!len.IsNumber() || !(len.Number() > 0.0))
            ctx.Fail("the length must be a number of seconds above 0");
        clip->length = float(len.Number());
    }
    if (JsonView loop = j.Get("loop"); loop.Valid()) {
        LoadContext::Scope at(ctx, "loop");
        FieldCodec<bool>::Read(clip->loop, loop, ctx);
    }
    Interpolation defaultMode = Interpolation::Linear;
    if (JsonView mode = j.Get("interpolation"); mode.Valid()) {
        LoadContext::Scope at(ctx, "interpolation");
        defaultMode = ReadInterpolation(mode, ctx);
    }

    JsonView tracks = j.Get("tracks");
    {
        LoadContext::Scope at(ctx, "tracks");
        if (!tracks.IsObject() || tracks.Size() == 0)
            ctx.Fail("a clip needs tracks: {\"Bone\": {\"rotation\": ...}}");
        for (const auto& bone : tracks.Keys()) {
            LoadContext::Scope boneAt(ctx, bone);
            JsonView t = tracks.Get(bone);
            if (!t.IsObject()) ctx.Fail("a track is an object with position, rotation and scale keys");
            BoneTrack track;
            track.bone = bone;
            // Set before the track's fields are read, so the track's own "interpolation" replaces
            // it wherever it stands among them.
            track.interpolation = defaultMode;
            for (const auto& key : t.Keys()) {
                LoadContext::Scope keyAt(ctx, key);
                JsonView v = t.Get(key);
                if (key == "position") {
                    ReadKeys(track.position, v, ctx, clip->length, [](Vec3 p) { return p; });
                } else if (key == "rotation") {
                    // Converted once at load, so sampling works on quaternions. Slerp takes the
                    // shorter way round, so a turn of more than 180 degrees needs keys in between.
                    ReadKeys(track.rotation, v, ctx, clip->length, [](Vec3 e) { return EulerToQuat(e); });
                } else if (key == "scale") {
                    ReadKeys(track.scale, v, ctx, clip->length, [](Vec3 s) { return s; });
                } else if (key == "interpolation") {
                    track.interpolation = ReadInterpolation(v, ctx);
                } else {
                    ctx.Fail("unknown field '" + key +
                             "' of a track (position, rotation, scale, interpolation)");
                }
            }
            if (track.position.empty() && track.rotation.empty() && track.scale.empty())
                ctx.Fail("a track needs position, rotation or scale keys");
            clip->tracks.push_back(std::move(track));
        }
    }

    if (JsonView events = j.Get("events"); events.Valid()) {
        LoadContext::Scope at(ctx, "events");
        if (!events.IsArray()) ctx.Fail("expected an array of events {\"time\", \"name\", \"int\"}");
        for (size_t i = 0; i < events.Size(); ++i) {
            LoadContext::Index idx(ctx, i);
            JsonView e = events[i];
            if (!e.IsObject()) ctx.Fail("an event is {\"time\": seconds, \"name\": text, \"int\": number}");
            AnimationEvent ev;
            // A flag is needed because 0 is a valid time, so the default value cannot show that
            // the field was left out.
            bool hasTime = false;
            for (const auto& key : e.Keys()) {
                LoadContext::Scope keyAt(ctx, key);
                JsonView v = e.Get(key);
                if (key == "time") {
                    FieldCodec<float>::Read(ev.time, v, ctx);
                    hasTime = true;
                } else if (key == "name") {
                    FieldCodec<std::string>::Read(ev.name, v, ctx);
                } else if (key == "int") {
                    FieldCodec<int>::Read(ev.intParameter, v, ctx);
                } else {
                    ctx.Fail("unknown field '" + key + "' of an event (time, name, int)");
                }
            }
            if (!hasTime) ctx.Fail("an event needs its time in seconds");
            if (ev.name.empty()) ctx.Fail("an event needs a name");
            if (ev.time < 0.0f || ev.time > clip->length + 1e-5f)
                ctx.Fail("the event's time lies outside the clip (0 to its length)");
            ev.time = std::min(ev.time, clip->length);
            clip->events.push_back(std::move(ev));
        }
        // The sort is stable, so events with equal times keep their order in the file, and
        // Animator::FireEvents raises them in that order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace engine
