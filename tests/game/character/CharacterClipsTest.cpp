// The character's clips on its real body: where its feet and skin are at each moment
// of every clip, as a player would see them.
#include <cmath>
#include <map>

#include "CharacterFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

using chartest::CharacterWorld;

namespace {

// How far the skin may be below the floor at y = 0, or above it where a clip should touch it.
constexpr float FLOOR_SLACK = 0.03f;  // world units

// Spawns one character and puts it in chosen poses, with helpers that read the feet, the landmarks
// and the lowest point of the skin in world space. The poses are set directly, so the tests using
// them do not depend on transitions or on stepping the game.
class CharacterClips : public CharacterWorld {
protected:
    // Must stay declared before `skin`, whose initialiser reads it.
    Character c = Spawn();
    engine::SkinnedMeshRenderer* skin = c.object->GetComponent<engine::SkinnedMeshRenderer>();

    const engine::AnimatorLayer& Body() const { return c.animator->controller->layers.at(0); }
    // Poses the body `seconds` into the clip of `state`.
    void Pose(const engine::AnimatorState& state, float seconds) {
        // Play takes a fraction of the clip, so 0.5 s into a 2 s clip is 0.25. Advancing by zero
        // then applies the pose without moving on from it.
        c.animator->Play(state.name, 0, seconds / state.clip->length);
        c.animator->Advance(0.0f);
    }
    engine::Vec3 At(const char* path) const { return c.object->Find(path)->Node().Position(); }
    engine::Vec3 LeftFoot() const { return c.events->leftF->Node().Position(); }
    engine::Vec3 RightFoot() const { return c.events->rightF->Node().Position(); }
    // The lowest point of the drawn skin.
    float Lowest() const {
        float lowest = 1e9f;
        for (size_t i = 0; i < skin->parts.size(); ++i) {
            // Brings the vertices of one part from mesh space to world space; the fourth component
            // of 1 below lets the translation count.
            engine::Mat4 m = skin->PartMatrix(i);
            for (const auto& v : skin->parts[i].mesh->vertices)
                lowest = std::min(lowest, (m * engine::Vec4(v.position, 1.0f)).y);
        }
        return lowest;
    }
    // Where the head, hands, feet and hips are, for telling moves apart.
    std::vector<engine::Vec3> Landmarks() const {
        // The order is fixed, because traces are compared entry by entry.
        return {At("Hips"),
                At("Hips/Spine/Chest/Neck/Head"),
                At("Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand"),
                At("Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand"),
                LeftFoot(),
                RightFoot()};
    }
    // The landmarks at `samples` moments spread over the clip.
    std::vector<engine::Vec3> Trace(std::string_view name, int samples = 8) {
        const auto& state = Body().states.at(size_t(c.animator->controller->FindState(0, name)));
        std::vector<engine::Vec3> out;
        for (int i = 0; i < samples; ++i) {
            // Spreads the samples from the start to just short of the end: with 8 samples the last
            // is at 0.999 of the length. At the full length a looping clip could wrap and show its
            // first pose again.
            Pose(state, state.clip->length * float(i) / float(samples - 1) * 0.999f);
            for (auto p : Landmarks()) out.push_back(p);
        }
        return out;
    }
    // Averages the distance between matching entries. Both lists need the same length and must not
    // be empty; two traces of 8 samples with 6 landmarks give 48 pairs.
    static float MeanDistance(const std::vector<engine::Vec3>& a, const std::vector<engine::Vec3>& b) {
        float sum = 0.0f;
        for (size_t i = 0; i < a.size(); ++i) sum += glm::distance(a[i], b[i]);
        return sum / float(a.size());
    }
};

TEST_F(CharacterClips, EveryClipKeepsTheBodyOutOfTheFloorAndStartsAndEndsOnIt) {
    for (const auto& state : Body().states) {
        SCOPED_TRACE(state.name);
        const float length = state.clip->length;
        float deepest = 0.0f, when = 0.0f;
        // 41 poses, with both ends of the clip included.
        for (int i = 0; i <= 40; ++i) {
            Pose(state, length * float(i) / 40.0f);
            // Starts from 0, so only poses below the floor are recorded, and the failure message
            // names the moment of the deepest one.
            if (Lowest() < deepest) {
                deepest = Lowest();
                when = length * float(i) / 40.0f;
            }
        }
        EXPECT_GE(deepest, -FLOOR_SLACK) << "sinks into the floor at " << when << " s";
        Pose(state, 0.0f);
        EXPECT_LE(Lowest(), FLOOR_SLACK) << "starts in the air";
        // A jump's clip ends in the air; it holds there until the landing.
        if (!state.clip->loop && state.name != "Jump") {
            Pose(state, length);
            EXPECT_LE(Lowest(), FLOOR_SLACK) << "ends in the air";
        }
    }
}

TEST_F(CharacterClips, FootfallsComeWhenThatFootMeetsTheFloor) {
    int footfalls = 0;
    for (const auto& state : Body().states) {
        for (const auto& e : state.clip->events) {
            if (e.name != "FeetTouch") continue;
            SCOPED_TRACE(testing::Message()
                         << state.name << " FeetTouch " << e.intParameter << " at " << e.time);
            ++footfalls;
            // The event's number tells the feet apart: 1 is the left one, anything else is taken
            // as the right.
            const bool left = e.intParameter == 1;
            float earlier = e.time - 0.06f;
            // In a looping clip the moment before an early footfall lies at the end of the
            // previous round: an event at 0.02 s in a 0.8 s clip gives -0.04, which becomes 0.76.
            // A clip that does not loop stops at its start.
            if (earlier < 0.0f) earlier = state.clip->loop ? earlier + state.clip->length : 0.0f;
            Pose(state, earlier);
            const float before = (left ? LeftFoot() : RightFoot()).y;
            Pose(state, e.time);
            const float foot = (left ? LeftFoot() : RightFoot()).y,
                        other = (left ? RightFoot() : LeftFoot()).y;
            EXPECT_LE(std::abs(foot), 0.04f) << "the foot is on the floor";
            EXPECT_LE(foot, other + 0.01f) << "the other foot is not lower";
            EXPECT_GT(before, foot + 0.01f) << "the foot comes down onto the floor, it does not leave it";
        }
    }
    // Without any events the loop above would pass having checked nothing.
    EXPECT_GT(footfalls, 0);

    // A run raises both feet in turn once per stride.
    const auto& run = Body().states.at(size_t(c.animator->controller->FindState(0, "Running")));
    std::vector<int> feet;
    for (const auto& e : run.clip->events)
        if (e.name == "FeetTouch") feet.push_back(e.intParameter);
    // One event per foot in a stride, the left one first.
    EXPECT_EQ(feet, (std::vector<int>{1, 2}));
}

TEST_F(CharacterClips, StandingClipsKeepBothFeetPlanted) {
    for (const char* name : {"Idle", "MainMenuIdle", "StartCasting"}) {
        SCOPED_TRACE(name);
        const auto& state = Body().states.at(size_t(c.animator->controller->FindState(0, name)));
        Pose(state, 0.0f);
        const engine::Vec3 left = LeftFoot(), right = RightFoot();
        for (int i = 1; i <= 24; ++i) {
            Pose(state, state.clip->length * float(i) / 24.0f);
            // Both feet are compared with the clip's first pose, not the previous one, so a slow
            // drift adds up and is caught.
            for (auto [now, start] : {std::pair{LeftFoot(), left}, std::pair{RightFoot(), right}}) {
                EXPECT_LE(std::abs(now.y), FLOOR_SLACK);
                // Only the distance along the floor; the height is checked on the line before.
                EXPECT_LE(glm::distance(engine::Vec2(now.x, now.z), engine::Vec2(start.x, start.z)), 0.03f)
                    << "a foot slides at " << state.clip->length * float(i) / 24.0f << " s";
            }
        }
    }
}

// Each character draws one of four deaths and four dances: they must be four different
// moves, not one move four times, and a death ends with the body down.
TEST_F(CharacterClips, TheDeathsAndTheDancesAreEachFourDifferentMoves) {
    // Compares the six pairs among the four moves of a kind by the mean distance of their
    // landmarks at the same fraction of the clip, so a difference in length alone does not count.
    for (const char* kind : {"Death", "Dance"}) {
        std::map<int, std::vector<engine::Vec3>> traces;
        for (int n = 1; n <= 4; ++n) traces[n] = Trace(kind + std::to_string(n));
        for (int a = 1; a <= 4; ++a)
            for (int b = a + 1; b <= 4; ++b)
                EXPECT_GT(MeanDistance(traces[a], traces[b]), 0.12f) << kind << a << " and " << kind << b;
    }
    EXPECT_GT(MeanDistance(Trace("Idle"), Trace("MainMenuIdle")), 0.08f) << "the main menu has its own idle";
    for (int n = 1; n <= 4; ++n) {
        std::string death = "Death" + std::to_string(n);
        // 100 s is far beyond the end, where a death holds its last pose.
        Pose(Body().states.at(size_t(c.animator->controller->FindState(0, death))), 100.0f);
        EXPECT_LT(At("Hips/Spine/Chest/Neck/Head").y, 0.75f) << death << " leaves the head high";
    }
}

TEST_F(CharacterClips, TheEyesBlinkOnTheirOwnWhateverTheBodyDoes) {
    auto* eye =
        c.object->Find("Hips/Spine/Chest/Neck/Head/LeftEye")->GetComponentInChildren<engine::MeshRenderer>();
    ASSERT_NE(eye, nullptr);
    // Running keeps the body layer busy while the blink plays on a layer of its own.
    c.anim->SetAnimation(game::AnimationType::Run, -1, true, true, false);
    float open = 0.0f, shut = 1e9f;
    int closings = 0;
    bool wasShut = false;
    // Eight seconds at 60 frames hold two full blink periods of 3.6 s, and the third period does
    // not finish.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        game->Step();
        // Half the height of the eye's bounds, which shrinks as the eye closes.
        float height = eye->WorldBounds().extents.y;
        open = std::max(open, height);
        shut = std::min(shut, height);
        bool isShut = height < 0.03f;
        // Counts the change from open to shut, so an eye that stays shut for several frames adds
        // one.
        closings += isShut && !wasShut;
        wasShut = isShut;
    }
    EXPECT_EQ(c.animator->GetCurrentStateInfo(0).name, "Running");
    EXPECT_GT(open, 0.05f);
    EXPECT_LT(shut, open * 0.25f);
    EXPECT_EQ(closings, 2) << "a blink every 3.6 s";
}

}  // namespace
