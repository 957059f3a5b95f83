#pragma once
// An animation clip: keyframed local transforms of named bones, and events at times.
// Loaded from ".anim.json" (resource path "Animations/Character/Idle" is the file
// Animations/Character/Idle.anim.json):
//
//   {
//     "length": 0.7,                 // seconds, > 0
//     "loop": true,                  // default false
//     "interpolation": "smooth",     // default for every track: "linear" (default), "smooth", "step"
//     "tracks": {
//       "Hips":    { "position": [[0, 0, 0.8, 0], [0.35, 0, 0.85, 0]],   // [time, x, y, z]
//                    "rotation": [[0, 0, 0, 0]] },                        // [time, Euler degrees x, y, z]
//       "LeftLeg": { "rotation": [[0, -30, 0, 0], [0.35, 30, 0, 0]], "interpolation": "linear" },
//       "Eyes":    { "scale": [[0, 1, 1, 1], [0.1, 1, 0.1, 1]] }
//     },
//     "events": [ { "time": 0.2, "name": "FeetTouch", "int": 1 } ]
//   }
//
// Key times lie in [0, length] and increase strictly. A looping clip wraps from its
// last key back to its first over the remaining time, so the first pose need not be
// repeated at the end; a clip that does not loop holds its first and last keys.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Resources;

enum class Interpolation : int {
    Linear = 0,  // lerp for positions and scales, shortest-path slerp for rotations
    Smooth = 1,  // the same, eased in and out at every key (zero speed at keys)
    Step = 2,    // each key holds until the next
};

struct Vec3Key {
    float time = 0.0f;  // seconds
    Vec3 value{0.0f};
};

struct QuatKey {
    float time = 0.0f;  // seconds
    Quat value = QuatIdentity();
};

// The keys of one bone. Empty channels leave that part of the bone alone.
struct BoneTrack {
    std::string bone;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<Vec3Key> scale;
};

struct AnimationEvent {
    float time = 0.0f;  // seconds from the clip's start
    std::string name;
    int intParameter = 0;
};

class AnimationClip {
public:
    std::string name;  // the last segment of the resource path
    float length = 1.0f;
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order

    // Samples a channel at `time` seconds (0 ... length). `loop` decides whether the
    // last key blends back into the first (a state may loop a clip that does not).
    Vec3 SamplePosition(const BoneTrack& track, float time, bool loop) const;
    Quat SampleRotation(const BoneTrack& track, float time, bool loop) const;
    Vec3 SampleScale(const BoneTrack& track, float time, bool loop) const;
    const BoneTrack* FindTrack(std::string_view bone) const;
};

// The loader of the ".anim.json" kind; throws AssetError naming the file and JSON path.
std::shared_ptr<AnimationClip> LoadAnimationClip(Resources& resources, const std::string& path,
                                                 const std::filesystem::path& file);

}  // namespace engine
