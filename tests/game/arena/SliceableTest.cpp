// Props cut by blades, on the real prop and blade templates: which requests are
// accepted, how the pieces fly and how long they last.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/slicing/SliceSystem.h"
#include "game/arena/Sliceable.h"
#include "game/arena/Slicer.h"
#include "support/TestGame.h"

using engine::Vec3;
using game::Sliceable;
using game::Slicer;
using testing_support::TestGame;

namespace {

// A scene with its own clock and random generator, so that nothing carries over from case to case.
// The seed fixes the random draws behind the kicks and lifetimes of the pieces, which is why tests
// of those ranges run it with several seeds.
struct Yard {
    explicit Yard(uint64_t seed = 1) : game("", seed) {}
    TestGame game;

    engine::Scene& Scene() { return game.Scene(); }
    Sliceable& Place(const char* prop, Vec3 at) {
        // The template must hold a Sliceable, because the component found is dereferenced without
        // a check.
        auto tpl = game.Assets().Load<engine::Template>(std::string("Prefabs/Arena/") + prop);
        return *Scene().Instantiate(*tpl, at, engine::QuatIdentity()).GetComponent<Sliceable>();
    }
    // A bare blade: a vertical line through its position.
    Slicer& Blade(Vec3 at, float yawDegrees = 0.0f) {
        engine::SceneObject& o = Scene().CreateObject("Blade");
        o.Node().SetPosition(at);
        o.Node().SetRotation(engine::AngleAxis(yawDegrees, {0, 1, 0}));
        return o.AddComponent<Slicer>();
    }
    // Steps frames, the blade moving `step` a frame.
    void Move(Slicer& blade, Vec3 step, int frames) {
        // The blade is moved before the step, so each frame sees it in a new place. Its cutting
        // plane comes from this motion: a vertical blade moving along x spans a plane whose normal
        // is z.
        for (int i = 0; i < frames; ++i) {
            blade.Node().SetPosition(blade.Node().Position() + step);
            game.Step();
        }
    }
    std::vector<Sliceable*> Props() { return Scene().FindComponents<Sliceable>(); }
    double Now() { return Scene().Time().time; }
    size_t Pending() { return Scene().Service<engine::SliceSystem>().PendingCount(); }
};

// Passes through the point where the tests place their crates, so it halves them at x = 0. It
// serves the tests that call Slice directly, without a blade's motion to derive a plane from.
const engine::SlicePlane ACROSS_X = engine::SlicePlane::Through({0, 0.5f, 0}, {1, 0, 0});

}  // namespace

TEST(Sliceable, VolumeOfMeshIsTheVolumeEnclosedEitherWayRound) {
    engine::Mesh cube = engine::GenerateMesh({});
    EXPECT_NEAR(Sliceable::VolumeOfMesh(cube), 1.0f, 1e-5f);
    // Swapping two corners of each triangle turns the whole surface inside out. A sum of signed
    // volumes changes its sign by this, so the result must not depend on the winding.
    for (size_t i = 0; i + 2 < cube.indices.size(); i += 3) std::swap(cube.indices[i + 1], cube.indices[i + 2]);
    EXPECT_NEAR(Sliceable::VolumeOfMesh(cube), 1.0f, 1e-5f) << "wound inward";
    engine::MeshSpec box;
    // The enclosed volume is 2 x 0.5 x 3 = 3. Shifting all the vertices by the same vector
    // afterwards must leave it unchanged, although the origin then lies outside the box.
    box.size = {2, 0.5f, 3};
    engine::Mesh offCentre = engine::GenerateMesh(box);
    for (auto& v : offCentre.vertices) v.position += Vec3(5, -2, 1);
    EXPECT_NEAR(Sliceable::VolumeOfMesh(offCentre), 3.0f, 1e-4f) << "wherever it lies";
}

TEST(Sliceable, BladesCutOnlyPropsThatAreYoungAndLargeEnough) {
    struct Case {
        const char* what;
        int sliceCount;
        float volume;
        bool cut;
    };
    // The pairs sit on both sides of each limit: volume 0.2 is refused and 0.21 cut, generation 2
    // is cut and 3 refused. A volume of -1 stands for not yet measured and must not be taken for
    // too small.
    const Case cases[] = {
        {"uncut, unmeasured", 0, -1.0f, true},  {"volume 0.2", 1, 0.2f, false}, {"volume 0.21", 1, 0.21f, true},
        {"generation 2", 2, 0.5f, true},         {"generation 3", 3, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Yard y;
        Sliceable& crate = y.Place("Crate", {0, 0.5f, 0});
        crate.sliceCount = c.sliceCount;
        crate.volume = c.volume;
        // 40 frames are about 0.67 s, longer than the 0.5 s delay, so a refusal here can come from
        // the count or the volume but not from the timing.
        y.game.Step(40);  // past the delay after its start
        Slicer& blade = y.Blade({-0.2f, 0.5f, 0});
        // Two moves before the request and three after it give the blade a path to take the plane
        // from and leave the cut time to finish. A cut prop is replaced by two pieces, hence a
        // count of 2, while a refused one stays alone.
        y.Move(blade, {0.02f, 0, 0}, 2);
        crate.GetSlicedBy(blade);
        y.Move(blade, {0.02f, 0, 0}, 3);
        EXPECT_EQ(y.Props().size(), c.cut ? 2u : 1u);
    }
}

TEST(Sliceable, ACutIsAcceptedWithANewIdOnceTheDelayHasPassed) {
    struct Case {
        const char* what;
        float sinceLast;
        bool sameId;
        bool accepted;
    };
    // The delay includes its limit: 0.49 s is too early, 0.5 s is enough. The last case waits ten
    // times as long, so its refusal can come from the repeated id alone.
    const Case cases[] = {
        {"0.49 s after the last cut", 0.49f, false, false},
        {"0.5 s after the last cut", 0.5f, false, true},
        {"the id of the last cut", 5.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Yard y;
        Sliceable& crate = y.Place("Crate", {0, 0.5f, 0});
        y.game.Step(2);
        crate.sliceId = 7;
        // The last cut is dated back from the current scene time rather than waited for, which
        // puts the request at the chosen distance from it within the same frame.
        crate.lastSliceTime = float(y.Now()) - c.sinceLast;
        crate.Slice(ACROSS_X, c.sameId ? 7 : 8, nullptr);
        // No frame is stepped after the request, so an accepted cut is still in the queue and can
        // be counted. Acceptance also takes over the new id at once, while a refusal must leave 7
        // in place.
        EXPECT_EQ(y.Pending(), c.accepted ? 1u : 0u);
        EXPECT_EQ(crate.sliceId, c.accepted ? 8 : 7);
    }
}

// The blade stood still: no plane, so nothing is cut and the next request goes through
// whatever its id and timing; used once, it lets no second cut through meanwhile.
TEST(Sliceable, AFailedCutForcesTheNextRequestOnceAndOnlyOnce) {
    Yard y;
    Sliceable& crate = y.Place("Crate", {0, 0.5f, 0});
    y.game.Step(40);
    // The blade stands in the middle of the crate, so the failure is due to its lack of motion and
    // not to a miss.
    Slicer& still = y.Blade({0, 0.5f, 0});
    y.game.Step(2);
    crate.GetSlicedBy(still);
    y.game.Step(3);
    ASSERT_EQ(y.Props().size(), 1u) << "not cut";
    EXPECT_TRUE(crate.isNextSliceForced);

    // The id is read back after the failed cut, so the request below repeats exactly the id the
    // crate now holds, which without the forced flag would be refused.
    const int lastId = crate.sliceId;
    crate.Slice(ACROSS_X, lastId, nullptr);  // same id, no delay: forced through
    EXPECT_EQ(y.Pending(), 1u);
    EXPECT_FALSE(crate.isNextSliceForced) << "used up";
    // Both ids are new, so a repeated id cannot be what stops these two. If the flag were still
    // set, the queue would grow beyond 1.
    crate.Slice(ACROSS_X, lastId + 100, nullptr);  // while the forced cut is computed
    crate.Slice(ACROSS_X, lastId + 101, nullptr);
    EXPECT_EQ(y.Pending(), 1u);
    y.game.Step(3);
    const auto pieces = y.Props();
    ASSERT_EQ(pieces.size(), 2u) << "one cut, two pieces";
    for (Sliceable* p : pieces) EXPECT_FALSE(p->isNextSliceForced) << "pieces start unforced";
}

TEST(Sliceable, PiecesInheritTheirGenerationAndMeasureTheirVolumeThoughTheOriginalIsGone) {
    Yard y;
    Sliceable& crate = y.Place("Crate", {0, 0.5f, 0});
    // A Ref turns false once its object is destroyed, so it can be tested after the cut, when the
    // crate reference may no longer be used.
    engine::Ref<engine::SceneObject> original(&crate.Object());
    y.game.Step(40);
    // Moving along x at z 0.2, the blade splits the crate's extent from -0.5 to 0.5 into lengths
    // of 0.7 and 0.3. The uneven cut makes it visible which piece is which.
    Slicer& blade = y.Blade({0, 0.5f, 0.2f});
    y.Move(blade, {0.02f, 0, 0}, 2);
    crate.GetSlicedBy(blade);
    y.Move(blade, {0.02f, 0, 0}, 4);
    EXPECT_FALSE(original) << "replaced by its pieces";
    auto pieces = y.Props();
    ASSERT_EQ(pieces.size(), 2u);
    float total = 0.0f;
    for (Sliceable* p : pieces) {
        EXPECT_EQ(p->sliceCount, 1);
        EXPECT_EQ(p->sliceId, blade.curSliceId) << "the cut that made it cannot cut it again";
        // The stored volume is compared with that of the collider's own mesh, so the collider must
        // hold the mesh of the piece and not that of the whole crate.
        const auto* hull = p->GetComponent<engine::MeshCollider>();
        ASSERT_TRUE(hull && hull->SharedMesh());
        EXPECT_FLOAT_EQ(p->volume, Sliceable::VolumeOfMesh(*hull->SharedMesh()));
        total += p->volume;
        EXPECT_EQ(p->Object().Tag(), "Untagged");
        // The cut face shows the inside.
        const auto* r = p->GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(r->SharedMaterialResource(1).Path(), "Materials/CrateInside");
    }
    EXPECT_NEAR(total, 1.0f, 1e-4f) << "the crate's mesh, shared out";
    // The piece on the negative side comes first in the list: from z -0.5 to 0.2 it is 0.7 long,
    // with a cross-section of 1 x 1.
    EXPECT_NEAR(pieces[0]->volume, 0.7f, 1e-3f);  // the blade passed at z 0.2 of the unit crate
}

// Each piece gets its kick twice: A (the negative side) along +R, B along -R, both lifted
// along U and pushed along F, and a spin of its own.
TEST(Sliceable, PiecesAreKickedApartAlongTheBladesRightAxis) {
    // The kicks are random within ranges, so several seeds are tried. Each seed repeats the same
    // draws on every run.
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Yard y(seed);
        Sliceable& crate = y.Place("Crate", {0, 0.5f, 0});
        y.game.Step(40);
        Slicer& blade = y.Blade({-0.3f, 0.5f, 0.1f}, 30.0f);
        const engine::Quat q = blade.Node().Rotation();
        // With a yaw of 30 degrees, r is about (0.87, 0, -0.5) and f about (0.5, 0, 0.87). None of
        // the horizontal axes matches a world axis, so a kick given along world x or z would miss
        // the ranges below.
        const Vec3 r = q * Vec3(1, 0, 0), u = q * Vec3(0, 1, 0), f = q * Vec3(0, 0, 1);
        y.Move(blade, r * 0.02f, 2);
        crate.GetSlicedBy(blade);
        std::vector<Sliceable*> pieces;
        // The condition also moves the blade, since the cut still needs its motion after the
        // request. Waiting ends at the first frame in which a piece has speed: later, gravity
        // would eat into the lift, and the bounds leave a margin of just 0.001.
        ASSERT_TRUE(y.game.StepUntil(
            [&] {
                blade.Node().SetPosition(blade.Node().Position() + r * 0.02f);
                pieces = y.Props();
                return pieces.size() == 2 &&
                       glm::length(pieces[0]->GetComponent<engine::Rigidbody>()->Velocity()) > 0.0f;
            },
            10));
        // The plane holds the blade's line and its motion: its normal is R x U = F.
        const float planeZ = glm::dot(f, blade.GetOrigin());
        for (Sliceable* p : pieces) {
            const auto* body = p->GetComponent<engine::Rigidbody>();
            const Vec3 v = body->Velocity(), w = body->AngularVelocity();
            // The piece is named by the direction it flies in, and its position is then checked
            // against that name. A swap of the two kicks would send the pieces through each other
            // and fail the check.
            const bool isA = glm::dot(v, r) > 0.0f;
            SCOPED_TRACE(isA ? "piece A" : "piece B");
            const Vec3 centre = p->GetComponent<engine::MeshRenderer>()->WorldBounds().center;
            EXPECT_EQ(glm::dot(f, centre) < planeZ, isA) << "A is the negative side";
            // The range of 3 to 7 is twice a single kick of 1.5 to 3.5, so a kick applied once or
            // three times would fall outside it for many draws.
            EXPECT_GE(std::abs(glm::dot(v, r)), 3.0f - 1e-3f);
            EXPECT_LE(std::abs(glm::dot(v, r)), 7.0f + 1e-3f);
            for (float along : {glm::dot(v, u), glm::dot(v, f)}) {
                EXPECT_GE(along, 0.8f - 1e-3f) << "twice a lift of 0.4 to 0.8";
                EXPECT_LE(along, 1.6f + 1e-3f);
            }
            // The spin about r is positive for both pieces, while the one about f below has
            // opposite signs.
            EXPECT_GE(glm::dot(w, r), 0.3f - 1e-3f);
            EXPECT_LE(glm::dot(w, r), 0.6f + 1e-3f);
            EXPECT_GE(std::abs(glm::dot(w, f)), 0.8f - 1e-3f);
            EXPECT_LE(std::abs(glm::dot(w, f)), 1.2f + 1e-3f);
            EXPECT_EQ(glm::dot(w, f) < 0.0f, isA) << "the pieces twist opposite ways";
            EXPECT_TRUE(body->UseGravity());
            EXPECT_EQ(body->Constraints(), engine::Freeze::None);
        }
        // If both pieces shared one draw, their speeds along r would be exact opposites.
        EXPECT_NE(glm::dot(pieces[0]->GetComponent<engine::Rigidbody>()->Velocity(), r),
                  -glm::dot(pieces[1]->GetComponent<engine::Rigidbody>()->Velocity(), r))
            << "kicks of their own";
    }
}

TEST(Sliceable, PiecesShrinkAwayFiveToSevenSecondsAfterTheirCut) {
    for (uint64_t seed : {1u, 4u, 9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Yard y(seed);
        Sliceable& crate = y.Place("Crate", {0, 0.5f, 0});
        y.game.Step(40);
        // Slice is called without a blade here, so the test supplies the orientation itself.
        crate.sliceQuaternion = engine::QuatIdentity();
        crate.Slice(ACROSS_X, 1, nullptr);
        const double cut = y.Now();
        y.game.Step(3);
        auto pieces = y.Props();
        ASSERT_EQ(pieces.size(), 2u);
        // The pieces are destroyed while the loop below runs, so they are followed through Refs;
        // the plain pointers would dangle.
        std::vector<engine::Ref<engine::SceneObject>> refs;
        for (Sliceable* p : pieces) refs.emplace_back(&p->Object());
        for (const auto& piece : refs) {
            // The wait may last 480 frames, or 8 s. That is longer than the window checked below,
            // so a piece that stays a little too long still reaches the bounds and reports its
            // time.
            ASSERT_TRUE(y.game.StepUntil([&] { return !piece; }, 60 * 8));
            const double gone = y.Now() - cut;
            // The time runs from the request to the destruction of the object, so it covers the
            // computing of the cut as well. The upper bound adds four frames for it.
            EXPECT_GE(gone, 4.8 - 1e-3);
            EXPECT_LE(gone, 6.8 + 4 * TestGame::FRAME);
        }
    }
}

// The real blade templates: the sweep and the swing each cut the prop standing in
// their way, and its pieces fall.
TEST(Sliceable, TheBladeTemplatesCutThePropsInTheirWay) {
    struct Case {
        const char* blade;
        const char* prop;
        Vec3 propAt;
    };
    const Case cases[] = {{"BladeSlide", "Crate", {0.8f, 0.45f, 0}}, {"BladeSwing", "Pillar", {0.0f, 0.7f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blade);
        Yard y;
        auto tpl = y.game.Assets().Load<engine::Template>(std::string("Prefabs/Arena/") + c.blade);
        y.Scene().Instantiate(*tpl, Vec3(0), engine::QuatIdentity());
        Sliceable& prop = y.Place(c.prop, c.propAt);
        // The scaled heights are 0.9 and 1.4, and the props are placed at half of that, 0.45 and
        // 0.7, so that they stand on y = 0.
        if (std::string(c.prop) == "Crate") prop.Node().SetLocalScale(Vec3(0.9f));
        else prop.Node().SetLocalScale({0.6f, 1.4f, 0.6f});
        engine::Ref<engine::SceneObject> original(&prop.Object());
        ASSERT_TRUE(y.game.StepUntil([&] { return !original; }, 60 * 3)) << "cut within a sweep";
        y.game.Step(3);
        auto pieces = y.Props();
        // The blade keeps moving and may cut a piece again, so there can be more than two pieces
        // and a generation above 1.
        ASSERT_GE(pieces.size(), 2u);
        for (Sliceable* p : pieces) EXPECT_GE(p->sliceCount, 1);
        y.game.StepSeconds(1.0f);
        // The list is fetched anew because a further cut during this second would have replaced
        // some of the pieces. The crate's may be no higher than 0.45 + 1.5 = 1.95, which rules out
        // pieces flung upwards.
        for (Sliceable* p : y.Props()) EXPECT_LT(p->Node().Position().y, c.propAt.y + 1.5f);
    }
}
