/*
 * Keeps a material's named colours and floats and packs them into the fixed block a shader reads.
 * A static table gives, for each shader, the names it reads, their defaults and their place in the
 * block. Setters store values by name without consulting the table; getters and Block look at
 * stored values first and the table second. Block rebuilds only when the version has moved, so a
 * change to the shader or to a stored property must raise it. The JSON loader is stricter than the
 * setters and checks names against the table.
 */
#include "engine/render/Material.h"

#include <map>

#include "engine/assets/ResourceFields.h"
#include "engine/assets/Resources.h"

namespace engine {

namespace {

// The values index the slots array in Block, so they must keep the order of the pointers there.
enum Slot : uint8_t { C0 = 0, C1 = 1, C2 = 2, P = 3 };

struct PropDef {
    const char* name;
    bool isColor;
    Vec4 fallback;
    Slot slot;
    uint8_t component;  // for floats: which of params' four
};

struct ShaderDef {
    const char* name;
    bool transparent;
    int queue;
    std::vector<PropDef> props;
};

const Vec4 WHITE{1, 1, 1, 1};
const Vec4 CLEAR{0, 0, 0, 0};

// Rows are picked by the enum's number, so they must stand in the order of ShaderKind, one for
// each value before Count. A number out of range gets the Unlit row.
const ShaderDef& Def(ShaderKind k) {
    static const ShaderDef defs[int(ShaderKind::Count)] = {
        {"Toon",
         false,
         0,
         {{"_BaseColor", true, WHITE, C0, 0},
          {"_ColorDimCurve", true, {0.75f, 0.75f, 0.75f, 1}, C1, 0},
          {"_OutlineColor", true, {0.5f, 0.5f, 0.5f, 1}, C2, 0},
          {"_TextureImpact", false, Vec4(1), P, 0},
          {"_OutlineWidth", false, Vec4(3), P, 1}}},
        {"Outline",
         false,
         0,
         {{"_BaseColor", true, {0.2f, 0.2f, 0.25f, 1}, C2, 0}, {"_OutlineWidth", false, Vec4(3), P, 1}}},
        {"Unlit", false, 0, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"UnlitTransparent", true, 3000, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"Additive", true, 3100, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"Sprite", true, 3000, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"RadialArc",
         true,
         3000,
         {{"_BaseColor", true, WHITE, C0, 0},
          {"_BackColor", true, CLEAR, C1, 0},
          {"_Arc2", false, Vec4(360), P, 0},
          {"_InnerRadius", false, Vec4(0.72f), P, 1}}},
        {"Line", true, 3000, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"Particle", true, 3000, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"ParticleAdditive", true, 3100, {{"_BaseColor", true, WHITE, C0, 0}}},
        {"Text",
         true,
         3000,
         {{"_BaseColor", true, WHITE, C0, 0},
          {"_OutlineColor", true, {0, 0, 0, 1}, C1, 0},
          {"_OutlineWidth", false, Vec4(0), P, 0}}},
    };
    int i = int(k);
    if (i < 0 || i >= int(ShaderKind::Count)) i = int(ShaderKind::Unlit);
    return defs[i];
}

// The pointer leads into the static table, so it stays good; null means the shader does not read
// that name.
const PropDef* FindDef(ShaderKind k, std::string_view name) {
    for (const auto& p : Def(k).props)
        if (name == p.name) return &p;
    return nullptr;
}

}  // namespace

Material::Material(ShaderKind shader) : shader_(shader) {
    renderQueue = Def(shader).queue;
}

// Replaces renderQueue even if the caller had set its own, so a custom queue must be assigned
// afterwards. Stored properties stay; Block skips those the new shader does not read.
void Material::SetShader(ShaderKind shader) {
    shader_ = shader;
    renderQueue = Def(shader).queue;
    ++version_;
}

bool Material::Transparent() const {
    return Def(shader_).transparent;
}

// The pointer leads into props_, so it must not be kept across a Set, which may grow the vector.
const Material::Prop* Material::Find(std::string_view name) const {
    for (const auto& p : props_)
        if (p.name == name) return &p;
    return nullptr;
}

// Raises the version even when the value is the same. Each name has at most one entry, so setting
// a float under a colour's name replaces that colour.
void Material::Set(std::string_view name, Vec4 v, bool isColor) {
    ++version_;
    for (auto& p : props_)
        if (p.name == name) {
            p.value = v;
            p.isColor = isColor;
            return;
        }
    props_.push_back({std::string(name), v, isColor});
}

void Material::SetColor(std::string_view name, Color value) {
    Set(name, value.ToVec4(), true);
}
void Material::SetFloat(std::string_view name, float value) {
    Set(name, Vec4(value), false);
}

Color Material::GetColor(std::string_view name) const {
    if (const Prop* p = Find(name)) return Color::FromVec4(p->value);
    if (const PropDef* d = FindDef(shader_, name)) return Color::FromVec4(d->fallback);
    return Color(0, 0, 0, 0);
}

float Material::GetFloat(std::string_view name) const {
    if (const Prop* p = Find(name)) return p->value.x;
    if (const PropDef* d = FindDef(shader_, name)) return d->fallback.x;
    return 0.0f;
}

bool Material::HasProperty(std::string_view name) const {
    return Find(name) || FindDef(shader_, name);
}

// The reference is to the cached member, so the first call after a change overwrites what it
// shows. blockVersion_ starts at 0 and version_ at 1, so the first call builds.
const MaterialBlock& Material::Block() const {
    if (blockVersion_ == version_) return block_;
    MaterialBlock b;
    Vec4* slots[4] = {&b.color0, &b.color1, &b.color2, &b.params};
    for (const auto& d : Def(shader_).props) {
        const Prop* p = Find(d.name);
        Vec4 v = p ? p->value : d.fallback;
        // The table's kind decides the packing, not the stored one. For Toon with "_OutlineWidth"
        // set to 5, component 1 of slot P makes params.y 5, while params.x keeps its default of 1.
        if (d.isColor) {
            *slots[d.slot] = v;
        } else {
            (*slots[d.slot])[d.component] = v.x;
        }
    }
    block_ = b;
    blockVersion_ = version_;
    return block_;
}

namespace {
struct MaterialSpec {
    ShaderKind shader = ShaderKind::Unlit;
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    Res<Texture> texture;
    // Negative means not given: Load then keeps the shader's own queue.
    int renderQueue = -1;
    static void Reflect(Fields<MaterialSpec>& f) {
        f.Add("shader", &MaterialSpec::shader)
            .Add("colors", &MaterialSpec::colors)
            .Add("floats", &MaterialSpec::floats)
            .Add("texture", &MaterialSpec::texture)
            .Add("renderQueue", &MaterialSpec::renderQueue);
    }
};
}  // namespace

std::shared_ptr<Material> ResourceKind<Material>::Load(Resources& r, const std::string&,
                                                       const std::filesystem::path& file) {
    JsonDocument doc(r, file, "a material must be a JSON object with a \"shader\"");
    LoadContext& ctx = doc.ctx;
    JsonView j = doc.root;
    // Without this check a file lacking the key would quietly become Unlit, the default above.
    if (!j.Get("shader").Valid()) ctx.Fail("a material needs a \"shader\"");
    MaterialSpec desc;
    ReadRecord(desc, j, ctx, "material");
    auto m = std::make_shared<Material>(desc.shader);
    // SetColor and SetFloat would accept a misspelt name and Block would then ignore it, so names
    // are checked here. The kind must match too: "_OutlineWidth" under "colors" is refused.
    auto check = [&](const std::string& kind, const std::string& name, bool wantColor) {
        const PropDef* d = FindDef(desc.shader, name);
        if (!d || d->isColor != wantColor) {
            std::string known;
            for (const auto& p : Def(desc.shader).props)
                if (p.isColor == wantColor) known += (known.empty() ? "" : ", ") + std::string(p.name);
            LoadContext::Scope s(ctx, kind);
            LoadContext::Scope s2(ctx, name);
            ctx.Fail("the " + std::string(Def(desc.shader).name) + " shader has no " +
                     (wantColor ? "colour" : "float") + " property '" + name +
                     "' (it reads: " + (known.empty() ? "none" : known) + ")");
        }
    };
    for (const auto& [name, c] : desc.colors) {
        check("colors", name, true);
        m->SetColor(name, c);
    }
    for (const auto& [name, v] : desc.floats) {
        check("floats", name, false);
        m->SetFloat(name, v);
    }
    if (desc.texture) m->texture = desc.texture.Shared();
    if (desc.renderQueue >= 0) m->renderQueue = desc.renderQueue;
    return m;
}

}  // namespace engine
