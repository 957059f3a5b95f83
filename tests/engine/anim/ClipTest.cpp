/*
 * Writes small JSON files into a temporary folder, loads them through a resource store and checks
 * the result. Clip channels are sampled between their keys and round the loop, events must come
 * out sorted by time, and a broken clip or controller must fail with a message naming the file or
 * the place in it. Each test writes its files before it loads them, and the fixture's members are
 * built in the order they depend on each other.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/platform/EngineTypes.h"
#include "support/TempDir.h"

namespace {

class Clips : public ::testing::Test {
protected:
    // Stores know the kinds registered before they are made.
    bool registered = (engine::RegisterEngineTypes(), true);
    // Must stay above the store, which takes its path while being built; being destroyed in
    // reverse order, the folder also outlives the store.
    testing_support::TempDir dir{"orbcast-clips"};
    engine::Resources store{dir.Path()};
    // The file gets the ending .anim.json but is loaded without it, so the store has to find the
    // ending from the type asked for.
    engine::Res<engine::AnimationClip> Clip(const std::string& name, const std::string& json) {
        dir.Write("Clips/" + name + ".anim.json", json);
        return store.Load<engine::AnimationClip>("Clips/" + name);
    }
};

}  // namespace

TEST_F(Clips, ChannelsInterpolateBetweenKeysAndLoopingClipsWrapToTheirFirstKey) {
    // Keys 0 at 0.2 s and 10 at 0.6 s of a 1 s clip, on the hip's height.
    auto keys = [](const char* mode, bool loop) {
        return std::string(R"({"length": 1, "loop": )") + (loop ? "true" : "false") +
               R"(, "interpolation": ")" + mode +
               R"(", "tracks": {"Hips": {"position": [[0.2, 0, 0, 0], [0.6, 0, 10, 0]]}}})";
    };
    struct Case {
        const char* mode;
        bool loop;
        float time;
        float height;
    };
    // Smooth eases with 3u² - 2u³: at 0.3 s u is 0.25, which gives 0.15625 and a height of 1.5625.
    // Looping, the stretch from 0.6 s to 1.2 s lasts 0.6 s, so at 1.0 s two thirds of the fall
    // from 10 are done and 10/3 is left. Time 0.0 is the same point of the turn and must give the
    // same height.
    const Case cases[] = {
        {"linear", false, 0.4f, 5.0f},
        {"linear", false, 0.3f, 2.5f},
        {"smooth", false, 0.3f, 1.5625f},
        {"smooth", false, 0.4f, 5.0f},
        {"step", false, 0.5f, 0.0f},
        {"step", false, 0.6f, 10.0f},
        {"linear", false, 0.0f, 0.0f},
        {"linear", false, 0.9f, 10.0f},  // held before the first, after the last
        // Looping: from 10 at 0.6 s back to 0 at 1.2 s (0.2 s of the next turn).
        {"linear", true, 0.9f, 5.0f},
        {"linear", true, 0.0f, 10.0f / 3.0f},
        {"linear", true, 1.0f, 10.0f / 3.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.loop ? " loop" : "") << " at " << c.time);
        // The counter gives each case its own file, so no case can be answered with a clip loaded
        // for an earlier one.
        auto clip = Clip("C" + std::to_string(n++), keys(c.mode, c.loop));
        const engine::BoneTrack* track = clip->FindTrack("Hips");
        ASSERT_NE(track, nullptr);
        EXPECT_NEAR(clip->SamplePosition(*track, c.time, c.loop).y, c.height, 1e-4f);
    }
}

TEST_F(Clips, RotationsTakeTheShortWayAndEventsComeInTimeOrder) {
    auto clip =
        Clip("Turn", R"({"length": 1, "tracks": {"Head": {"rotation": [[0, 0, 170, 0], [1, 0, -170, 0]]}},
        "events": [{"time": 0.9, "name": "B"}, {"time": 0.1, "name": "A", "int": 7}]})");
    engine::Quat mid = clip->SampleRotation(*clip->FindTrack("Head"), 0.5f, false);
    // From 170 to -170 degrees the short way is 20 degrees, with 180 at its middle; plain
    // averaging of the angles would give 0. The absolute value is needed because q and -q are the
    // same rotation.
    EXPECT_NEAR(std::abs(glm::dot(mid, engine::EulerToQuat({0, 180, 0}))), 1.0f, 1e-4f)
        << "through 180, not 0";
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].name, "A");
    EXPECT_EQ(clip->events[0].intParameter, 7);
    EXPECT_EQ(clip->name, "Turn");
}

TEST_F(Clips, BrokenClipsAndControllersNameTheFileAndThePlace) {
    // The controllers in cases G to K refer to this clip, so it has to load for them to fail on
    // their own fault. Only case L names a clip that was never written.
    dir.Write("Clips/Ok.anim.json", R"({"length": 1, "tracks": {"Arm": {"rotation": [[0, 0, 0, 0]]}}})");
    struct Case {
        const char* file;
        const char* json;
        const char* message;
    };
    // Places in the messages count from 0: in case B the second key is the one out of order, so
    // the message says rotation[1].
    const Case cases[] = {
        {"A.anim.json", R"({"tracks": {"Arm": {"rotation": [[0, 0, 0, 0]]}}})",
         "A.anim.json: length: a clip needs"},
        {"B.anim.json", R"({"length": 1, "tracks": {"Arm": {"rotation": [[0.5, 0, 0, 0], [0.2, 1, 1, 1]]}}})",
         "tracks.Arm.rotation[1]: key times must increase"},
        {"C.anim.json", R"({"length": 1, "tracks": {"Arm": {"spin": []}}})",
         "tracks.Arm.spin: unknown field 'spin'"},
        {"D.anim.json", R"({"length": 1, "tracks": {"Arm": {"position": [[2, 0, 0, 0]]}}})",
         "tracks.Arm.position[0]: the key's time lies outside"},
        {"E.anim.json",
         R"({"length": 1, "interpolation": "cubic", "tracks": {"Arm": {"position": [[0, 0, 0, 0]]}}})",
         "interpolation: expected \"linear\""},
        {"F.anim.json",
         R"({"length": 1, "tracks": {"Arm": {"scale": [[0, 1, 1, 1]]}}, "events": [{"time": 0.5}]})",
         "events[0]: an event needs a name"},
        {"G.controller.json", R"({"parameters": {"Go": "trigger"}, "layers": [{"entry": "A",
          "states": [{"name": "A", "clip": "res:Clips/Ok"}], "transitions": [{"from": "A", "to": "B", "when": ["Go"]}]}]})",
         "layers[0].transitions[0].to: no state 'B'"},
        {"H.controller.json", R"({"parameters": {"Go": "trigger"}, "layers": [{"entry": "A",
          "states": [{"name": "A", "clip": "res:Clips/Ok"}], "transitions": [{"from": "Any", "to": "A", "when": ["!Go"]}]}]})",
         "when[0]: 'Go' is a trigger"},
        {"I.controller.json", R"({"parameters": {"N": "int"}, "layers": [{"entry": "A",
          "states": [{"name": "A", "clip": "res:Clips/Ok"}], "transitions": [{"from": "A", "to": "A", "when": ["N > x"]}]}]})",
         "expected a whole number after '>'"},
        {"J.controller.json", R"({"layers": [{"entry": "A",
          "states": [{"name": "A", "clip": "res:Clips/Ok"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "transitions[0]: a transition needs conditions"},
        {"K.controller.json", R"({"parameters": {"Go": "trigger"}, "layers": [{"entry": "A",
          "states": [{"name": "A", "clip": "res:Clips/Ok", "resetOnEntry": ["Go"]}]}]})",
         "states[0].resetOnEntry: 'Go' is not a bool"},
        {"L.controller.json",
         R"({"layers": [{"entry": "A", "states": [{"name": "A", "clip": "res:Clips/Gone"}]}]})",
         "Clips/Gone.anim.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write(c.file, c.json);
        try {
            store.LoadAny(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
