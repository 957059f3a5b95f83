// Colliders told to ignore each other: no contacts, no pushes, no callbacks, through
// rebuilds and re-enabling, and nothing left behind when one of them is destroyed.
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/Ragdoll.h"
#include "engine/platform/EngineTypes.h"
#include "support/TempDir.h"

namespace physics_test {
namespace {

using engine::Collider;

// Counts the callbacks (contact or trigger) that name one particular other collider.
class MetWith final : public engine::Component {
public:
    const Collider* other = nullptr;
    int count = 0;
    void OnCollisionEnter(const engine::Collision& c) override { Note(c.collider); }
    void OnCollisionStay(const engine::Collision& c) override { Note(c.collider); }
    void OnCollisionExit(const engine::Collision& c) override { Note(c.collider); }
    void OnTriggerEnter(Collider& c) override { Note(&c); }
    void OnTriggerStay(Collider& c) override { Note(&c); }

private:
    void Note(const Collider* c) {
        if (c == other) ++count;
    }
};

// A character standing on the ground: a capsule on a dynamic body that does not tip
// over, and a kinematic part (a ragdoll's arm, say) that can be put inside it.
struct Stand {
    PhysicsScene w;
    engine::SceneObject* character = nullptr;
    engine::SceneObject* part = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    Collider* partCollider = nullptr;
    Callbacks* partLog = nullptr;
    MetWith* characterMet = nullptr;

    static constexpr Vec3 AWAY{3.0f, 1.2f, 0.0f};
    static constexpr Vec3 INSIDE{0.35f, 1.2f, 0.0f};  // 0.1 into the capsule's side

    explicit Stand(bool inWorld = true) {
        w.Ground(0.0f);
        character = &w.scene.CreateObject("Character");
        character->SetActive(inWorld);
        character->Node().SetPosition({0, 1, 0});
        auto& cap = character->AddComponent<engine::CapsuleCollider>();
        cap.SetRadius(0.3f);
        cap.SetHeight(2.0f);
        capsule = &cap;
        auto& body = character->AddComponent<engine::Rigidbody>();
        body.SetMass(60.0f);
        body.SetConstraints(engine::Freeze::Rotation | engine::Freeze::PositionZ);
        part = &MakePart(INSIDE);
        part->SetActive(inWorld);
        characterMet = &character->AddComponent<MetWith>();
        characterMet->other = partCollider;
    }
    engine::SceneObject& MakePart(Vec3 at) {
        auto& o = w.scene.CreateObject("Part");
        o.Node().SetPosition(at);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize({0.3f, 0.3f, 0.3f});
        partCollider = &box;
        o.AddComponent<engine::Rigidbody>().SetKinematic(true);
        partLog = &o.AddComponent<Callbacks>();
        return o;
    }
    float Pushed() const { return std::fabs(character->Node().Position().x); }
    void ExpectNoMeeting(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(partLog->seen, "");
        EXPECT_EQ(characterMet->count, 0);
        EXPECT_LT(Pushed(), 1e-3f);
    }
    void ExpectMeeting(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(partLog->seen.starts_with("E")) << partLog->seen;
        EXPECT_GT(characterMet->count, 0);
        EXPECT_GT(Pushed(), 0.02f);
    }
};

TEST(Ignore, AKinematicPartInsideACharacterPushesItUnlessTheyIgnoreEachOther) {
    Stand without;
    without.w.Seconds(1.0f);
    without.ExpectMeeting("without the ignore");

    Stand with;
    with.w.world.IgnoreCollision(*with.partCollider, *with.capsule);
    with.w.world.IgnoreCollision(*with.capsule, *with.partCollider);  // the same pair, once
    EXPECT_TRUE(with.w.world.IsCollisionIgnored(*with.capsule, *with.partCollider));
    EXPECT_EQ(with.w.world.IgnoredPairCount(), 1u);
    with.w.Seconds(1.0f);
    with.ExpectNoMeeting("with the ignore");
    // The character still stands on the ground: only the one pair is left out.
    EXPECT_NEAR(with.character->Node().Position().y, 1.0f, 0.02f);
}

TEST(Ignore, HoldsWhenSetBeforeTheWorldAndThroughRebuildsOfEitherBody) {
    struct Case {
        const char* name;
        bool inWorld;                      // the two objects are active when the ignore is set
        std::function<void(Stand&)> then;  // after a first second together
    };
    const Case cases[] = {
        {"set before either joins the world", false, nullptr},
        {"the character's mass changes", true, [](Stand& s) { BodyOf(*s.character).SetMass(80.0f); }},
        {"the part goes dynamic and back", true,
         [](Stand& s) {
             BodyOf(*s.part).SetKinematic(false);
             s.w.Step();
             BodyOf(*s.part).SetKinematic(true);
             s.part->Node().SetPosition(Stand::INSIDE);
         }},
        {"the capsule changes shape", true, [](Stand& s) { s.capsule->SetHeight(1.9f); }},
        {"the part's collider is disabled and enabled", true,
         [](Stand& s) {
             s.partCollider->SetEnabled(false);
             s.w.Step();
             s.partCollider->SetEnabled(true);
         }},
        {"the character's body is removed and comes back", true,
         [](Stand& s) {
             BodyOf(*s.character).SetEnabled(false);  // the capsule is static meanwhile
             s.w.Step();
             BodyOf(*s.character).SetEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand s(c.inWorld);
        s.w.world.IgnoreCollision(*s.capsule, *s.partCollider);
        if (!c.inWorld) {
            s.w.Step(5);
            s.character->SetActive(true);
            s.part->SetActive(true);
        }
        s.w.Seconds(1.0f);
        s.ExpectNoMeeting("first second");
        if (c.then) c.then(s);
        s.w.Seconds(1.0f);
        s.ExpectNoMeeting("after the change");
    }
}

TEST(Ignore, SetWhileTouchingEndsTheContactAndUnsetLetsThemMeetAgain) {
    Stand s;
    // A part lying against the character's side: touching, not pushing.
    s.part->Node().SetPosition({0.45f, 1.2f, 0});
    s.w.Step(5);
    ASSERT_EQ(s.partLog->seen, "ESSSS");
    s.w.world.IgnoreCollision(*s.capsule, *s.partCollider);
    s.w.Step(10);
    EXPECT_EQ(s.partLog->seen, "ESSSSX");
    const int metBefore = s.characterMet->count;
    s.part->Node().SetPosition(Stand::INSIDE);
    s.w.Seconds(0.5f);
    EXPECT_EQ(s.partLog->seen, "ESSSSX");
    EXPECT_EQ(s.characterMet->count, metBefore);
    EXPECT_LT(s.Pushed(), 1e-3f);

    s.w.world.IgnoreCollision(*s.partCollider, *s.capsule, false);
    EXPECT_FALSE(s.w.world.IsCollisionIgnored(*s.capsule, *s.partCollider));
    s.w.Seconds(0.5f);
    EXPECT_TRUE(s.partLog->seen.starts_with("ESSSSXE")) << s.partLog->seen;
    EXPECT_GT(s.Pushed(), 0.02f);
}

TEST(Ignore, ADynamicBodyIgnoringTheGroundFallsThroughItEvenFast) {
    PhysicsScene w;
    auto& ground = w.Ground(0.0f, {40, 0.05f, 40});  // thin: a fast body sweeps against it
    auto* groundCollider = ground.GetComponent<Collider>();
    auto& kept = w.Ball({-2, 1, 0}, 0.2f);
    auto& dropped = w.Ball({2, 1, 0}, 0.2f);
    BodyOf(kept).SetVelocity({0, -80, 0});
    BodyOf(dropped).SetVelocity({0, -80, 0});
    w.world.IgnoreCollision(*dropped.GetComponent<Collider>(), *groundCollider);
    w.Step(3);
    // A static collider rebuilt (a new Bullet object) is still ignored.
    groundCollider->SetFriction(0.3f);
    w.Seconds(0.5f);
    EXPECT_GT(kept.Node().Position().y, 0.1f);
    EXPECT_LT(dropped.Node().Position().y, -5.0f);
}

TEST(Ignore, DestroyingEitherColliderEndsTheIgnoreAndLeavesNothingBehind) {
    // The part goes: a new part in its place meets the character as any would.
    {
        Stand s;
        s.w.world.IgnoreCollision(*s.capsule, *s.partCollider);
        s.w.Step(10);
        s.w.scene.Destroy(*s.part);
        s.w.Step();
        EXPECT_EQ(s.w.world.IgnoredPairCount(), 0u);
        EXPECT_EQ(s.w.world.TouchingPairCount(), 1u);  // the character on the ground
        s.part = &s.MakePart(Stand::INSIDE);
        s.characterMet->other = s.partCollider;
        EXPECT_FALSE(s.w.world.IsCollisionIgnored(*s.capsule, *s.partCollider));
        s.w.Seconds(1.0f);
        s.ExpectMeeting("a new part");
    }
    // The capsule goes (the body stays, shapeless): the part carries on, and a new
    // capsule meets it.
    {
        Stand s;
        s.w.world.IgnoreCollision(*s.capsule, *s.partCollider);
        s.w.Step(10);
        s.w.scene.Destroy(*s.capsule);
        s.w.Step(10);
        EXPECT_EQ(s.w.world.IgnoredPairCount(), 0u);
        auto& cap = s.character->AddComponent<engine::CapsuleCollider>();
        cap.SetRadius(0.3f);
        cap.SetHeight(2.0f);
        EXPECT_FALSE(s.w.world.IsCollisionIgnored(cap, *s.partCollider));
        s.character->Node().SetPosition({0, 1, 0});
        s.w.Seconds(1.0f);
        EXPECT_TRUE(s.partLog->seen.starts_with("E")) << s.partLog->seen;
    }
    // Ignores set on colliders that never joined a world go with them too.
    {
        Stand s(false);
        s.w.world.IgnoreCollision(*s.capsule, *s.partCollider);
        s.w.scene.Destroy(*s.part);
        s.w.Step();
        EXPECT_EQ(s.w.world.IgnoredPairCount(), 0u);
        s.part = &s.MakePart(Stand::INSIDE);
        s.characterMet->other = s.partCollider;
        s.character->SetActive(true);
        s.w.Seconds(1.0f);
        s.ExpectMeeting("a new part, never ignored");
    }
}

TEST(Ignore, RefusesAColliderOfAnotherScene) {
    PhysicsScene a, b;
    auto& ca = a.Ball({0, 1, 0});
    auto& cb = b.Ball({0, 1, 0});
    EXPECT_THROW(a.world.IgnoreCollision(*ca.GetComponent<Collider>(), *cb.GetComponent<Collider>()),
                 std::logic_error);
    a.Step();
    b.Step();
}

// A runner whose ragdoll bones stand inside its own capsule, as characters do.
constexpr const char* RUNNER = R"({"name": "Runner", "components": [
    {"type": "Rigidbody", "mass": 60, "constraints": ["PositionZ", "Rotation"]},
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
    {"type": "Ragdoll", "ignoreCollider": IGNORE, "muscles": [
      {"node": "@Hips"},
      {"node": "@Hips/Arm", "joint": "Hinge", "axis": [0, 0, 1], "lowAngle": -90, "highAngle": 90}]}],
  "children": [
    {"name": "Hips", "position": [0, 0.9, 0], "components": [
      {"type": "Rigidbody", "mass": 10},
      {"type": "BoxCollider", "size": [0.34, 0.3, 0.2]}],
     "children": [
      {"name": "Arm", "position": [0.2, 0.3, 0], "components": [
        {"type": "Rigidbody", "mass": 2},
        {"type": "BoxCollider", "center": [0.1, 0, 0], "size": [0.3, 0.1, 0.1]}],
       "children": [
        {"name": "Hand", "position": [0.3, 0, 0], "components": [
          {"type": "SphereCollider", "radius": 0.06}]}]}]}]})";

struct Runner {
    testing_support::TempDir dir;
    engine::Resources assets;
    PhysicsScene w;
    engine::SceneObject* root = nullptr;
    engine::Ragdoll* ragdoll = nullptr;
    Collider* capsule = nullptr;
    std::vector<MetWith*> met;  // on the runner, one per part collider

    explicit Runner(const std::string& ignore) : assets((engine::RegisterEngineTypes(), dir.Path())) {
        std::string text = RUNNER;
        text.replace(text.find("IGNORE"), 6, ignore);
        dir.Write("Prefabs/Runner.prefab.json", text);
        w.Ground(0.0f);
        auto tpl = assets.Load<engine::Template>("Prefabs/Runner");
        root = &w.scene.Instantiate(*tpl);
        ragdoll = root->GetComponent<engine::Ragdoll>();
        capsule = root->GetComponent<engine::CapsuleCollider>();
        for (const char* path : {"Hips", "Hips/Arm", "Hips/Arm/Hand"}) {
            auto& m = root->AddComponent<MetWith>();
            m.other = root->Find(path)->GetComponent<Collider>();
            met.push_back(&m);
        }
    }
    int Met() const {
        int n = 0;
        for (const MetWith* m : met) n += m->count;
        return n;
    }
    float Drift() const { return glm::length(root->Node().Position()); }
};

TEST(Ignore, ARagdollsPartsIgnoreItsOwnCapsuleAliveAndLimp) {
    Runner none("null");
    EXPECT_EQ(none.ragdoll->IgnoredCollider(), nullptr);
    none.w.Seconds(1.0f);
    EXPECT_GT(none.Met(), 0);
    EXPECT_GT(none.Drift(), 0.05f);  // the body shoves itself along

    Runner r("\"@\"");
    ASSERT_EQ(r.ragdoll->IgnoredCollider(), r.capsule);
    r.w.Seconds(1.0f);
    EXPECT_EQ(r.Met(), 0);
    EXPECT_LT(r.Drift(), 0.01f);
    // Limp, the parts fall through the capsule to the ground; the runner stays put.
    r.ragdoll->SetState(engine::RagdollState::Dead);
    r.w.Seconds(1.5f);
    EXPECT_EQ(r.Met(), 0);
    EXPECT_LT(r.Drift(), 0.01f);
    EXPECT_LT(r.root->Find("Hips")->Node().Position().y, 0.4f);
    // And back to alive, a rebuild of every part again.
    r.ragdoll->SetState(engine::RagdollState::Alive);
    r.w.Seconds(1.0f);
    EXPECT_EQ(r.Met(), 0);
    EXPECT_LT(r.Drift(), 0.01f);

    // Letting go of the capsule lets the parts meet it again.
    r.ragdoll->SetIgnoredCollider(nullptr);
    EXPECT_FALSE(r.w.world.IsCollisionIgnored(*r.capsule, *r.met[0]->other));
    r.w.Seconds(1.0f);
    EXPECT_GT(r.Met(), 0);
}

TEST(Ignore, AnInstancedBodyIgnoresTheCapsuleItsOwnTemplateNames) {
    engine::RegisterEngineTypes();
    testing_support::TempDir dir;
    // The body alone knows no capsule; the character that wears it names its own.
    dir.Write("Prefabs/Body.prefab.json", R"({"name": "Body", "components": [
        {"type": "Ragdoll", "muscles": [{"node": "@Hips"}]}],
      "children": [{"name": "Hips", "position": [0.25, 0.9, 0], "components": [
        {"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider", "size": [0.3, 0.3, 0.2]}]}]})");
    dir.Write("Prefabs/Enemy.prefab.json", R"({"name": "Enemy", "components": [
        {"type": "Rigidbody", "mass": 60, "constraints": ["PositionZ", "Rotation"]},
        {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}],
      "children": [{"template": "res:Prefabs/Body", "overrides": {"Ragdoll.ignoreCollider": "@"}}]})");
    engine::Resources assets(dir.Path());
    auto tpl = assets.Load<engine::Template>("Prefabs/Enemy");
    PhysicsScene w;
    w.Ground(0.0f);
    auto& first = w.scene.Instantiate(*tpl, {-3, 0, 0}, engine::QuatIdentity());
    auto& second = w.scene.Instantiate(*tpl, {3, 0, 0}, engine::QuatIdentity());
    for (engine::SceneObject* e : {&first, &second}) {
        auto* capsule = e->GetComponent<engine::CapsuleCollider>();
        auto* ragdoll = e->GetComponentInChildren<engine::Ragdoll>();
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(ragdoll->IgnoredCollider(), capsule);
        auto* hips = e->Find("Body/Hips")->GetComponent<Collider>();
        EXPECT_TRUE(w.world.IsCollisionIgnored(*hips, *capsule));
    }
    w.Seconds(1.0f);
    EXPECT_NEAR(first.Node().Position().x, -3.0f, 0.01f);
    EXPECT_NEAR(second.Node().Position().x, 3.0f, 0.01f);
}

}  // namespace
}  // namespace physics_test
