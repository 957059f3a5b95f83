// Cuts of scene objects: computed off the main thread, applied at the start of the next
// frame (before its fixed steps) in the order asked, the object replaced by its two
// pieces.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/slicing/SliceSystem.h"

using engine::SlicePlane;
using engine::SliceResult;
using engine::Vec3;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Keeps every result the object itself is told of, so tests can compare that with the request's
// own callback. The list goes away with the object when a cut succeeds.
class Prop final : public engine::SliceableObject {
public:
    std::vector<SliceResult> finished;
    void OnSliceFinished(const SliceResult& r) override { finished.push_back(r); }
};

struct World {
    World() {
        // Pieces are copies of the object: its components must be of known types.
        engine::RegisterEngineTypes();
        // Prop is declared in this test, so it needs a registration of its own beside the engine's
        // types.
        engine::Types().Register<Prop>("SliceTestProp");
    }
    engine::Scene scene;
    std::shared_ptr<engine::Material> inside = std::make_shared<engine::Material>(engine::ShaderKind::Unlit);

    // A unit cube under a scaled node: its mesh keeps volume 1 whatever the scale. The returned
    // reference must not be used after a frame that replaces the object.
    Prop& MakeProp(Vec3 at, Vec3 scale = Vec3(1.0f)) {
        engine::SceneObject& o = scene.CreateObject("Crate");
        o.SetTag("Prop");
        o.Node().SetPosition(at);
        o.Node().SetLocalScale(scale);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.SetMesh(std::make_shared<engine::Mesh>(engine::GenerateMesh({})));
        o.AddComponent<engine::BoxCollider>();
        return o.AddComponent<Prop>();
    }
};

}  // namespace

TEST(SliceSystem, ACutIsAppliedAtTheStartOfTheNextFrameAndReplacesTheObjectWithItsPieces) {
    World w;
    Prop& prop = w.MakeProp({3, 1, 0}, {2, 1, 1});
    engine::SceneObject& original = prop.Object();
    w.scene.Frame(FRAME);
    const uint64_t asked = w.scene.Time().frameCount;
    const double fixedBefore = w.scene.Time().fixedTime;

    // The starting values fail the checks below, so a callback that never runs cannot pass for one
    // that ran: frame 0 is not asked + 1, and inProgress is true.
    struct Seen {
        uint64_t frame = 0;
        double fixedTime = -1;
        SliceResult result;
        size_t finishedBefore = 0;
        bool inProgress = true;
    } seen;
    // The plane is given in world space. The inside material has to be set before Submit, because
    // the data is moved into it.
    auto data = prop.PrepareData(SlicePlane::Through({3.5f, 0, 0}, {1, 0, 0}));
    data.manager->capMaterial = engine::Res<engine::Material>(w.inside, "Inside");
    w.scene.Service<engine::SliceSystem>().Submit(prop, std::move(data), [&](const SliceResult& r) {
        // The object is still in memory here (freed at the end of this frame).
        seen = {w.scene.Time().frameCount, w.scene.Time().fixedTime, r, prop.finished.size(), prop.SliceInProgress()};
    });
    EXPECT_TRUE(prop.SliceInProgress()) << "marked while the cut is computed";
    EXPECT_FALSE(original.Destroyed());

    // The plain reference `original` dangles once the object is freed, so a Ref is taken
    // beforehand to ask whether it is gone.
    engine::Ref<engine::SceneObject> watched(&original);
    w.scene.Frame(FRAME);
    EXPECT_EQ(seen.frame, asked + 1) << "applied in the next frame";
    EXPECT_EQ(seen.fixedTime, fixedBefore) << "before that frame's fixed steps";
    EXPECT_EQ(seen.finishedBefore, 1u) << "the object heard first, then the request's callback";
    EXPECT_FALSE(seen.inProgress);
    ASSERT_TRUE(seen.result.cut);
    EXPECT_FALSE(watched) << "the pieces take the object's place";
    // Fatal on failure, because the loop below dereferences both pieces.
    ASSERT_TRUE(seen.result.negative && seen.result.positive);
    double volume = 0.0;
    for (engine::SceneObject* piece : {seen.result.negative.Get(), seen.result.positive.Get()}) {
        EXPECT_EQ(piece->Tag(), "Prop") << "a copy of the object";
        // Pieces are not recentred: they keep the node's place and scale, and their vertices stay
        // in the original mesh's local space. Together they fill exactly the place of the old
        // object.
        EXPECT_EQ(piece->Node().Position(), Vec3(3, 1, 0));
        EXPECT_EQ(piece->Node().LocalScale(), Vec3(2, 1, 1));
        EXPECT_NE(piece->GetComponent<Prop>(), nullptr) << "the pieces can be cut again";
        // The mark that a cut is running must not be copied along with the other components, or a
        // new piece would look busy.
        EXPECT_EQ(piece->GetComponent<engine::SliceInProgress>(), nullptr);
        EXPECT_EQ(piece->GetComponent<engine::BoxCollider>(), nullptr) << "the old shape does not cover a piece";
        const auto* hull = piece->GetComponent<engine::MeshCollider>();
        const auto* r = piece->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(hull && r && hull->SharedMesh());
        EXPECT_EQ(hull->SharedMesh().get(), r->mesh.Get()) << "the collider is the hull of the piece's mesh";
        EXPECT_TRUE(hull->InWorld());
        EXPECT_TRUE(r->mesh->IsClosed());
        // Sub-mesh 0 is the cube's own surface and 1 the cut face, hence material slot 1 in the
        // next check.
        EXPECT_EQ(r->mesh->SubMeshCount(), 2);
        EXPECT_EQ(&r->SharedMaterial(1), w.inside.get()) << "the cut face draws with the inside material";
        volume += r->mesh->Volume();
    }
    // The plane at world x 3.5 is at the mesh's local x 0.25 (the object is 2 wide).
    EXPECT_NEAR(seen.result.positive->GetComponent<engine::MeshRenderer>()->mesh->Volume(), 0.25, 1e-5);
    // Volumes are of the unscaled meshes, so the sum is 1 although the box fills 2 in the world.
    EXPECT_NEAR(volume, 1.0, 1e-5);
}

TEST(SliceSystem, APlaneThatCutsNothingIsReportedTheSameWayAndLeavesTheObject) {
    // One plane has no direction, the other passes above the cube. Each gets a fresh World, so the
    // result list starts empty.
    for (const SlicePlane& plane : {SlicePlane::Through({0, 0, 0}, {0, 0, 0}), SlicePlane::Through({0, 5, 0}, {0, 1, 0})}) {
        World w;
        Prop& prop = w.MakeProp({0, 0, 0});
        // With no callback given, the object's own OnSliceFinished is the only one to hear the
        // result.
        prop.Slice(plane, nullptr);
        EXPECT_TRUE(prop.SliceInProgress());
        // Even a plane that could be turned down at once is reported in the next frame, so callers
        // see one order of events for both outcomes.
        EXPECT_TRUE(prop.finished.empty());
        w.scene.Frame(FRAME);
        ASSERT_EQ(prop.finished.size(), 1u);
        EXPECT_FALSE(prop.finished[0].cut);
        EXPECT_FALSE(prop.finished[0].negative || prop.finished[0].positive);
        EXPECT_FALSE(prop.Object().Destroyed());
        EXPECT_FALSE(prop.SliceInProgress());
    }
}

TEST(SliceSystem, CutsAreAppliedInTheOrderAskedAndDroppedWithTheirObject) {
    World w;
    Prop& a = w.MakeProp({0, 0, 0});
    Prop& b = w.MakeProp({5, 0, 0});
    Prop& gone = w.MakeProp({10, 0, 0});
    std::vector<int> order;
    // The objects were made in the order a, b, gone but are cut in the order b, gone, a. The
    // result {2, 1} can therefore only come from the order of the requests, not from that of the
    // objects.
    b.Slice(SlicePlane::Through({5, 0, 0}, {0, 1, 0}), [&](const SliceResult&) { order.push_back(2); });
    gone.Slice(SlicePlane::Through({10, 0, 0}, {0, 1, 0}), [&](const SliceResult&) { order.push_back(3); });
    a.Slice(SlicePlane::Through({0, 0, 0}, {0, 1, 0}), [&](const SliceResult&) { order.push_back(1); });
    // Destroyed after asking and before the cut is applied: the request is dropped without calling
    // back, so 3 never shows up.
    w.scene.Destroy(gone.Object());
    w.scene.Frame(FRAME);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    // Two objects cut into two pieces each, all tagged like their originals. The originals and the
    // destroyed prop no longer count.
    EXPECT_EQ(w.scene.FindAllWithTag("Prop").size(), 4u);
    // The dropped request must leave the queue as well.
    EXPECT_EQ(w.scene.Service<engine::SliceSystem>().PendingCount(), 0u);
}

TEST(SliceSystem, SliceIdsAreNewEveryTime) {
    engine::Scene scene;
    auto& ids = scene.Service<engine::SliceSystem>();
    // Only the distance from the first id is checked afterwards, so the numbering may start at any
    // value but 0.
    const int first = ids.NextSliceId();
    EXPECT_NE(first, 0) << "0 is what an object that was never cut holds";
    EXPECT_EQ(ids.NextSliceId(), first + 1);
    EXPECT_EQ(ids.NextSliceId(), first + 2);
}
