#pragma once
// A material: one of the engine's shaders plus named colour and float properties
// (and an optional texture). Renderers share the materials loaded from
// `.material.json`; a renderer's own instance (Renderer::GetMaterial) is a copy made
// on first use, so changing it never changes another object.
//
//   {"shader": "Toon", "colors": {"_BaseColor": "#3FA9F5"}, "floats": {"_OutlineWidth": 3}}
//
// Shaders and the properties they read (defaults in brackets):
//   Toon        lit two-band: "_BaseColor" lit side [white], "_ColorDimCurve" shadow side
//               [0.75 x white], "_OutlineColor" inverted-hull outline [0.5 x white],
//               "_OutlineWidth" pixels [3], "_TextureImpact" 1 normal .. 0 full hit tint [1]
//   Outline     the outline hull alone: "_BaseColor" [dark grey], "_OutlineWidth" [3]
//   Unlit       opaque flat colour x texture: "_BaseColor"
//   UnlitTransparent, Additive   the same, alpha-blended / added
//   Sprite      texture (or the sprite's shape) x colour, alpha-blended: "_BaseColor"
//   RadialArc   a ring showing "_Arc2" degrees (0..360) clockwise from the top:
//               "_BaseColor" filled part, "_BackColor" the rest [clear], "_InnerRadius"
//               as a share of the outer radius [0.72]
//   Line        "_BaseColor" x the line's colours
//   Particle, ParticleAdditive   soft round particles x "_BaseColor"
//   Text        font atlas (distance field): "_BaseColor" face, "_OutlineColor",
//               "_OutlineWidth" share of the glyph edge band [0]
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ShaderKind : int {
    Toon = 0,
    Outline = 1,
    Unlit = 2,
    UnlitTransparent = 3,
    Additive = 4,
    Sprite = 5,
    RadialArc = 6,
    Line = 7,
    Particle = 8,
    ParticleAdditive = 9,
    Text = 10,
    Count = 11
};

// The per-draw values a material hands to its shader, packed as the GPU reads them.
struct MaterialBlock {
    Vec4 color0{1.0f}, color1{1.0f}, color2{1.0f}, params{0.0f};
};

class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Unlit);

    ShaderKind Shader() const { return shader_; }
    void SetShader(ShaderKind shader);
    bool Transparent() const;
    // Draw order among transparent objects (higher later); defaults by shader.
    int renderQueue = 0;

    // Properties by name. Reading one that was never set gives the shader's default
    // (or 0 for a name the shader does not know).
    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasProperty(std::string_view name) const;
    // The main colour ("_BaseColor").
    Color GetColor() const { return GetColor("_BaseColor"); }
    void SetColor(Color value) { SetColor("_BaseColor", value); }

    std::shared_ptr<const Texture> texture;
    void SetTexture(std::shared_ptr<const Texture> t) { texture = std::move(t); }

    // Bumped by every change.
    uint64_t Version() const { return version_; }
    const MaterialBlock& Block() const;

private:
    struct Prop {
        std::string name;
        Vec4 value;
        bool isColor;
    };
    const Prop* Find(std::string_view name) const;
    void Set(std::string_view name, Vec4 v, bool isColor);

    ShaderKind shader_;
    std::vector<Prop> props_;
    uint64_t version_ = 1;
    mutable uint64_t blockVersion_ = 0;
    mutable MaterialBlock block_;
};

template <>
struct ResourceKind<Material> {
    static constexpr const char* suffix = ".material.json";
    static std::shared_ptr<Material> Load(Resources& r, const std::string& path,
                                          const std::filesystem::path& file);
};

}  // namespace engine

ORB_ENUM_NAMES(engine::ShaderKind, {"Toon", engine::ShaderKind::Toon},
               {"Outline", engine::ShaderKind::Outline}, {"Unlit", engine::ShaderKind::Unlit},
               {"UnlitTransparent", engine::ShaderKind::UnlitTransparent},
               {"Additive", engine::ShaderKind::Additive}, {"Sprite", engine::ShaderKind::Sprite},
               {"RadialArc", engine::ShaderKind::RadialArc}, {"Line", engine::ShaderKind::Line},
               {"Particle", engine::ShaderKind::Particle},
               {"ParticleAdditive", engine::ShaderKind::ParticleAdditive},
               {"Text", engine::ShaderKind::Text});
