// Materials: named properties with shader defaults, per-object instances that never
// leak into other objects, and `.material.json` files checked on load.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

namespace {

using engine::Color;
using engine::Material;
using engine::ShaderKind;

// Materials are built in code or loaded from JSON, then read back by property name, through the
// packed block a shader receives, and through the renderers that draw them. A renderer draws its
// shared material until GetMaterial gives it an instance of its own; DrawnMaterial returns
// whichever of the two is in effect. The instance takes its values from the shared material at
// that first call, so the tests set the shared colour beforehand. The file test writes into a
// temporary directory and loads through a Resources store rooted there.
TEST(Material, ReadsShaderDefaultsUntilSetAndPacksForTheShader) {
    Material toon(ShaderKind::Toon);
    EXPECT_EQ(toon.GetColor("_BaseColor"), Color(1, 1, 1, 1));
    EXPECT_EQ(toon.GetFloat("_TextureImpact"), 1.0f);
    // Toon has no such property, and reading it anyway gives 0 instead of failing.
    EXPECT_FALSE(toon.HasProperty("_Arc2"));
    EXPECT_EQ(toon.GetFloat("_Arc2"), 0.0f);
    const uint64_t v = toon.Version();
    toon.SetColor("_BaseColor", Color(0.2f, 0.4f, 0.6f, 1));
    toon.SetColor("_OutlineColor", Color(0.1f, 0.2f, 0.3f, 1));
    toon.SetFloat("_TextureImpact", 0.25f);
    EXPECT_GT(toon.Version(), v);
    // The nameless overload reads the same value that was set as _BaseColor.
    EXPECT_EQ(toon.GetColor(), Color(0.2f, 0.4f, 0.6f, 1));
    const engine::MaterialBlock& b = toon.Block();
    // For Toon, color0 carries the base colour, color1 the shadow colour and color2 the outline
    // colour, while params.x carries _TextureImpact.
    EXPECT_EQ(b.color0, engine::Vec4(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(b.color1, engine::Vec4(0.75f, 0.75f, 0.75f, 1)) << "unset shadow colour keeps its default";
    EXPECT_EQ(b.color2, engine::Vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(b.params.x, 0.25f);
    // The packed block follows later changes too.
    toon.SetFloat("_TextureImpact", 1.0f);
    EXPECT_EQ(toon.Block().params.x, 1.0f);

    Material arc(ShaderKind::RadialArc);
    // The name that Toon lacked has a default of 360 here: defaults belong to the shader kind, not
    // to the property name.
    EXPECT_EQ(arc.GetFloat("_Arc2"), 360.0f) << "a ring rests full";
    EXPECT_TRUE(arc.Transparent());
    EXPECT_FALSE(toon.Transparent());
}

TEST(Material, InstancesNeverChangeOtherObjects) {
    game::RegisterGameTypes();
    engine::Scene scene(1);
    auto shared = std::make_shared<Material>(ShaderKind::Toon);
    shared->SetColor(Color(0, 0, 1, 1));
    // A template with a tile: every clone shares the material until it takes its own.
    engine::Template tpl("Tile");
    auto& root = tpl.AddObject("Tile", nullptr);
    tpl.AddComponent<engine::MeshRenderer>(root).SetSharedMaterial(shared);
    auto& a = scene.Instantiate(tpl).GetComponent<engine::MeshRenderer>()->Object();
    auto& b = scene.Instantiate(tpl).GetComponent<engine::MeshRenderer>()->Object();
    auto& ra = *a.GetComponent<engine::MeshRenderer>();
    auto& rb = *b.GetComponent<engine::MeshRenderer>();

    // The first GetMaterial call creates this renderer's instance from the blue shared material,
    // so the red must reach neither the other clone nor the shared material.
    ra.GetMaterial().SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(ra.DrawnMaterial().GetColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(rb.DrawnMaterial().GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(shared->GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(&ra.GetMaterial(), &ra.GetMaterial()) << "one instance per renderer";
    // Now both renderers own an instance, and a write to the second must leave the first red.
    rb.GetMaterial().SetColor(Color(0, 1, 0, 1));
    EXPECT_EQ(ra.DrawnMaterial().GetColor(), Color(1, 0, 0, 1));

    // Giving a renderer a shared material drops its instance; the next instance starts from it.
    auto other = std::make_shared<Material>(ShaderKind::Toon);
    other->SetColor(Color(1, 1, 0, 1));
    ra.SetSharedMaterial(other);
    EXPECT_FALSE(ra.HasInstance());
    EXPECT_EQ(ra.DrawnMaterial().GetColor(), Color(1, 1, 0, 1));
    // This instance starts from the yellow material; turning it black must not write through to
    // the material it came from.
    ra.GetMaterial().SetColor(Color(0, 0, 0, 1));
    EXPECT_EQ(other->GetColor(), Color(1, 1, 0, 1));

    // A copied renderer gets a copy of the instance, not the same one.
    engine::MeshRenderer copy(ra);
    // The renderer was copied while its instance was black. If both used one instance, this white
    // would show up in the original.
    copy.GetMaterial().SetColor(Color(1, 1, 1, 1));
    EXPECT_EQ(ra.DrawnMaterial().GetColor(), Color(0, 0, 0, 1));
}

TEST(Material, OneSkinInstanceRecoloursEveryBodyPart) {
    engine::Scene scene(1);
    auto& body = scene.CreateObject("Body");
    auto& arm = scene.CreateObject("Arm", &body);
    auto mesh = std::make_shared<engine::Mesh>(engine::GenerateMesh({}));
    auto& skin = body.AddComponent<engine::SkinnedMeshRenderer>();
    engine::SkinPart torso;
    torso.mesh = engine::Res<engine::Mesh>(mesh, "");
    // The hand starts as a copy of the torso and shares its mesh; only its bone, offset and scale
    // differ.
    engine::SkinPart hand = torso;
    hand.bone = arm.Node();
    hand.position = {0, -0.5f, 0};
    hand.scale = engine::Vec3(0.5f);
    skin.parts = {torso, hand};
    skin.SetSharedMaterial(std::make_shared<Material>(ShaderKind::Toon));
    skin.GetMaterial().SetColor(Color(0.9f, 0.1f, 0.1f, 1));
    scene.Render().BuildFrame(720, 1280);
    // Outline draws carry the skin colour in color0 as well, so two parts with two draws each give
    // 4 matches. A part left on the shared material would lower the count.
    int bodies = 0;
    for (const auto& inst : scene.Render().Queue().instances)
        if (inst.block.color0 == engine::Vec4(0.9f, 0.1f, 0.1f, 1)) ++bodies;
    EXPECT_EQ(bodies, 4) << "both parts, body and outline, in the skin colour";
    // Parts follow their bones.
    arm.Node().SetPosition({3, 0, 0});
    // In a glm matrix, column 3 is the translation. The hand's own offset has no x, so its x is
    // exactly that of the bone.
    EXPECT_NEAR(skin.PartMatrix(1)[3].x, 3.0f, 1e-5f);
    // A mesh reaching half a unit to the side, scaled by 0.5, extends to 3.25. The 3.2 limit is
    // passed only if the bounds follow the moved bone.
    EXPECT_GT(skin.WorldBounds().Max().x, 3.2f);
}

TEST(Material, FilesLoadAndReportMistakesWithFileAndField) {
    testing_support::TempDir dir("orbcast-materials");
    dir.Write("Materials/Skin.material.json",
              R"({"shader": "Toon", "colors": {"_BaseColor": "#FF0000", "_OutlineColor": [0, 0, 0.5]},
                  "floats": {"_TextureImpact": 0.5}})");
    dir.Write("Materials/Typo.material.json", R"({"shader": "Toon", "colors": {"_BaseColour": [1, 0, 0]}})");
    dir.Write("Materials/BadShader.material.json", R"({"shader": "Shiny"})");
    // The property exists for RadialArc, but as a float, so listing it under colors has to be
    // refused too.
    dir.Write("Materials/WrongKind.material.json",
              R"({"shader": "RadialArc", "colors": {"_Arc2": [1, 1, 1]}})");
    engine::Resources store(dir.Path());
    auto skin = store.Load<Material>("Materials/Skin");
    EXPECT_EQ(skin->Shader(), ShaderKind::Toon);
    // Neither colour in the file gives an alpha, in hex or as three numbers, and both load with
    // alpha 1.
    EXPECT_EQ(skin->GetColor("_BaseColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(skin->GetColor("_OutlineColor"), Color(0, 0, 0.5f, 1));
    EXPECT_EQ(skin->GetFloat("_TextureImpact"), 0.5f);

    struct Bad {
        const char* path;
        const char* mentions;
    };
    // Each path is paired with the word its error text must contain, so that someone editing the
    // file can find the mistake.
    for (const Bad& b : {Bad{"Materials/Typo", "_BaseColour"}, Bad{"Materials/BadShader", "Shiny"},
                         Bad{"Materials/WrongKind", "_Arc2"}}) {
        try {
            (void)store.Load<Material>(b.path);
            ADD_FAILURE() << b.path << " loaded";
        } catch (const engine::AssetError& e) {
            std::string what = e.what();
            // Load is given the path without an extension, yet the message has to show the full
            // file name.
            EXPECT_NE(what.find(std::string(b.path) + ".material.json"), std::string::npos) << what;
            EXPECT_NE(what.find(b.mentions), std::string::npos) << what;
        }
    }
}

}  // namespace
