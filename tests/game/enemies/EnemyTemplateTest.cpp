// The enemy template as the game relies on it: the body two levels below the root with
// its components, a ragdoll on the humanoid's own bones (every part marked for the
// sphere), the arrow's leaf marker, the snap part, and a skin that starts hidden.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharMovement.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyPointer.h"
#include "support/TestGame.h"

// Builds the enemy template and the plain humanoid template in one scene and compares them as
// built, with no game step run in between. The check goes from the enemy's root down to its body,
// then over the skin and the bones, and ends at the ragdoll, whose parts must be nodes below that
// same body. The humanoid serves as the reference: what it has, the enemy must have too, while
// extra nodes on the enemy pass.
TEST(EnemyTemplate, TheBodyIsTheHumanoidsWithARagdollOnItsBones) {
    testing_support::TestGame g;
    engine::SceneObject& enemy =
        g.Scene().Instantiate(*g.Assets().Load<engine::Template>("Prefabs/Enemy/Enemy"));
    engine::SceneObject& humanoid =
        g.Scene().Instantiate(*g.Assets().Load<engine::Template>("Prefabs/Characters/Humanoid"));

    game::Enemy* e = enemy.GetComponentInChildren<game::Enemy>(true);
    ASSERT_NE(e, nullptr);
    engine::SceneObject& body = e->Object();
    EXPECT_EQ(&e->Root(), &enemy) << "two levels below the root";
    // Root() would give the same object at any depth, so this line is what pins the depth to
    // exactly two.
    EXPECT_EQ(body.Node().Parent()->Parent(), &enemy.Node());
    EXPECT_EQ(body.Tag(), "Enemy");
    for (bool has : {body.GetComponent<game::CharMovement>() != nullptr,
                     body.GetComponent<game::CharAnimator>() != nullptr,
                     body.GetComponent<engine::Rigidbody>() != nullptr,
                     body.GetComponent<engine::CapsuleCollider>() != nullptr})
        EXPECT_TRUE(has);
    auto* skin = body.GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->Enabled()) << "shown once the enemy is set up";
    EXPECT_EQ(skin->parts.size(), humanoid.GetComponent<engine::SkinnedMeshRenderer>()->parts.size());

    // Bone for bone the humanoid's, so every clip poses it alike.
    std::function<void(const engine::SceneNode&, const std::string&)> compare =
        [&](const engine::SceneNode& n, const std::string& path) {
            for (const engine::SceneNode* child : n.Children()) {
                // Paths are relative to the root being walked: a child A gives "A", its child B
                // gives "A/B". The roots themselves are never compared, so the body may have its
                // own pose.
                const std::string at =
                    path.empty() ? child->Object().Name() : path + "/" + child->Object().Name();
                const engine::SceneObject* mine = body.Find(at);
                // Inside the lambda a failed ASSERT leaves only the current call: the missing
                // bone's later siblings are skipped, but the callers carry on with their own
                // children.
                ASSERT_NE(mine, nullptr) << at;
                EXPECT_EQ(mine->Node().LocalPosition(), child->LocalPosition()) << at;
                EXPECT_EQ(mine->Node().LocalRotation(), child->LocalRotation()) << at;
                EXPECT_EQ(mine->Node().LocalScale(), child->LocalScale()) << at;
                compare(*child, at);
            }
        };
    compare(humanoid.Node(), "");

    ASSERT_TRUE(e->ragdoll);
    const std::vector<engine::Muscle>& muscles = e->ragdoll->muscles;
    EXPECT_GE(muscles.size(), 11u);
    bool snapIsPart = false;
    for (const engine::Muscle& m : muscles) {
        ASSERT_TRUE(m.node);
        const std::string name = m.node->Object().Name();
        EXPECT_TRUE(m.node->IsChildOf(body.Node())) << name;
        auto* marker = m.node->Object().GetComponent<game::EnemyPointer>();
        ASSERT_NE(marker, nullptr) << name << " has no EnemyPointer";
        // Only the part named exactly "Head" must have pullPart off; on the others it must be on.
        EXPECT_EQ(marker->pullPart, name != "Head") << name;
        auto* part = m.node->Object().GetComponent<engine::Rigidbody>();
        ASSERT_NE(part, nullptr) << name;
        EXPECT_TRUE(part->IsKinematic()) << name << ": alive, the animation carries it";
        // Compares nodes by identity and gathers the result over the loop, so one matching part is
        // enough.
        snapIsPart |= m.node.Get() == e->snapTarget.Get();
    }
    EXPECT_TRUE(snapIsPart) << "the body follows a ragdoll part while limp";
    ASSERT_TRUE(e->centerPosition);
    EXPECT_TRUE(e->centerPosition->Children().empty()) << "a leaf: destroying it takes nothing else";
    EXPECT_TRUE(e->centerPosition->IsChildOf(body.Node()));
}
