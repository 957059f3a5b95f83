/*
 * Turns the JSON tree of a template file into a Template. BuildNode makes the object for a node,
 * either new or as an instance of another template, then fills it in a fixed order: name, tag,
 * active flag, transform, components, overrides, children, calling itself for the children. The
 * readers share one LoadContext, which places their errors and collects deferred work;
 * LoadTemplateFile runs that work when the tree is complete.
 */
#include "engine/assets/TemplateLoader.h"

#include <nlohmann/json.hpp>

#include "engine/assets/ResourceFields.h"
#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// BuildNode refuses a key that is not listed here, so a misspelt one is an error instead of being
// ignored. A new node key must be added here as well as read below. "comment" is accepted and not
// read.
const std::initializer_list<std::string_view> NODE_KEYS = {"name",     "tag",       "active",     "position",
                                                           "rotation", "scale",     "components", "children",
                                                           "template", "overrides", "comment"};

// A part the node leaves out is not set, so an instance keeps the transform it came with.
void ReadTransform(SceneObject& o, JsonView j, LoadContext& ctx) {
    SceneNode& n = o.Node();
    if (JsonView p = j.Get("position"); p.Valid()) {
        LoadContext::Scope s(ctx, "position");
        Vec3 v{0.0f};
        FieldCodec<Vec3>::Read(v, p, ctx);
        n.SetLocalPosition(v);
    }
    if (JsonView r = j.Get("rotation"); r.Valid()) {
        LoadContext::Scope s(ctx, "rotation");
        Quat q = QuatIdentity();
        FieldCodec<Quat>::Read(q, r, ctx);
        n.SetLocalRotation(q);
    }
    if (JsonView sc = j.Get("scale"); sc.Valid()) {
        LoadContext::Scope s(ctx, "scale");
        Vec3 v{1.0f};
        // A plain number scales the axes alike: 2 stands for 2 on x, y and z.
        if (sc.IsNumber()) {
            v = Vec3(float(sc.Number()));
        } else {
            FieldCodec<Vec3>::Read(v, sc, ctx);
        }
        n.SetLocalScale(v);
    }
}

void ReadComponents(Template& tpl, SceneObject& o, JsonView list, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "components");
    if (!list.IsArray()) ctx.Fail("expected an array of components");
    for (size_t i = 0; i < list.Size(); ++i) {
        LoadContext::Index at(ctx, i);
        JsonView cj = list[i];
        if (!cj.IsObject()) ctx.Fail("a component must be an object with a \"type\"");
        JsonView type = cj.Get("type");
        if (!type.IsString()) ctx.Fail("a component needs a \"type\" text");
        const TypeInfo* info = Types().Find(type.String());
        if (!info) ctx.Fail("unknown component type '" + std::string(type.String()) + "'");
        if (!info->create) ctx.Fail("component type '" + info->name + "' cannot be made from data");
        auto c = info->create();
        // "type" and "enabled" belong to the entry and not to the component's fields, so they are
        // passed as extra names.
        info->fields.ReadObject(c.get(), cj, ctx, info->name, {"type", "enabled"});
        // Without the key the component keeps the state it was created with.
        if (JsonView en = cj.Get("enabled"); en.Valid()) {
            LoadContext::Scope se(ctx, "enabled");
            bool enabled = true;
            FieldCodec<bool>::Read(enabled, en, ctx);
            c->SetEnabled(enabled);
        }
        tpl.AddComponent(o, std::move(c), info);
    }
}

// Writes single fields into components the instance already has. "Body/Arm:Light.range" splits
// into the child path "Body/Arm", the type "Light" and the field "range"; without a colon the
// target is the instance's root.
void ApplyOverrides(SceneObject& root, JsonView overrides, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "overrides");
    if (!overrides.IsObject()) ctx.Fail("expected an object of \"Type.field\" keys");
    for (const std::string& key : overrides.Keys()) {
        LoadContext::Scope sk(ctx, key);
        std::string objectPath, rest = key;
        // The path is split off before the dot is looked for, so a dot in a child's name does no
        // harm: "Arm.L:Light.range" still gives the type "Light".
        if (auto colon = key.find(':'); colon != std::string::npos) {
            objectPath = key.substr(0, colon);
            rest = key.substr(colon + 1);
        }
        auto dot = rest.find('.');
        if (dot == std::string::npos)
            ctx.Fail("an override key is \"Type.field\" or \"Child/Path:Type.field\"");
        std::string typeName = rest.substr(0, dot), field = rest.substr(dot + 1);
        SceneObject* target = objectPath.empty() ? &root : root.Find(objectPath);
        if (!target) ctx.Fail("no child '" + objectPath + "' in the instance");
        Component* comp = nullptr;
        // With several components of the same type on the object, the first one takes the
        // override.
        for (const auto& c : target->Components())
            if (c->Type() && c->Type()->name == typeName) {
                comp = c.get();
                break;
            }
        if (!comp)
            ctx.Fail("the instance has no " + typeName + " component" +
                     (objectPath.empty() ? "" : " on " + objectPath));
        // A type that declares a field of its own called "enabled" skips this branch, and the
        // override sets that field.
        if (field == "enabled" && !comp->Type()->fields.Find(field)) {
            // Switching a component on or off, as a component entry's "enabled" does.
            bool enabled = true;
            FieldCodec<bool>::Read(enabled, overrides.Get(key), ctx);
            comp->SetEnabled(enabled);
            continue;
        }
        const FieldSet::Field* f = comp->Type()->fields.Find(field);
        if (!f) ctx.Fail("unknown field '" + field + "' of " + typeName);
        f->read(comp, overrides.Get(key), ctx);
    }
}

SceneObject& BuildNode(Template& tpl, JsonView j, LoadContext& ctx, SceneObject* parent) {
    if (!j.IsObject()) ctx.Fail("a node must be a JSON object");
    for (const std::string& key : j.Keys()) {
        if (std::find(NODE_KEYS.begin(), NODE_KEYS.end(), key) == NODE_KEYS.end())
            ctx.Fail("unknown key '" + key + "' of a node");
    }
    SceneObject* o = nullptr;
    // The source comes through the resource store, which runs LoadTemplateFile for it with a
    // context of its own unless it is cached. A template that contains itself is therefore stopped
    // by the store's check for cycles.
    if (JsonView t = j.Get("template"); t.Valid()) {
        LoadContext::Scope s(ctx, "template");
        std::string path;
        detail::ReadResourceRef(ctx, t, path);
        Res<Template> src = detail::LoadResourceFor<Template>(ctx, path);
        o = &tpl.AddInstanceOf(*src, parent);
    } else {
        std::string name = "Object";
        if (JsonView n = j.Get("name"); n.Valid()) {
            LoadContext::Scope s(ctx, "name");
            FieldCodec<std::string>::Read(name, n, ctx);
        }
        o = &tpl.AddObject(name, parent);
    }
    // The outermost call alone has no parent, so the root is set once, before any component of
    // this file is read.
    if (!parent) ctx.root = o;
    // A new object got its name when it was made; an instance is renamed here, and without the key
    // keeps the name it came with.
    if (JsonView n = j.Get("name"); n.Valid() && j.Get("template").Valid()) {
        LoadContext::Scope s(ctx, "name");
        std::string name;
        FieldCodec<std::string>::Read(name, n, ctx);
        o->SetName(name);
    }
    if (JsonView t = j.Get("tag"); t.Valid()) {
        LoadContext::Scope s(ctx, "tag");
        std::string tag;
        FieldCodec<std::string>::Read(tag, t, ctx);
        o->SetTag(tag);
    }
    if (JsonView a = j.Get("active"); a.Valid()) {
        LoadContext::Scope s(ctx, "active");
        bool active = true;
        FieldCodec<bool>::Read(active, a, ctx);
        o->SetActive(active);
    }
    ReadTransform(*o, j, ctx);
    // Components listed on an instance are added to those it brought, and come before the
    // overrides, which can therefore reach them too.
    if (JsonView c = j.Get("components"); c.Valid()) ReadComponents(tpl, *o, c, ctx);
    // Applied before the children below are built, so a child path finds objects the template
    // brought, not those listed in this node.
    if (JsonView ov = j.Get("overrides"); ov.Valid()) {
        if (!j.Get("template").Valid()) ctx.Fail("\"overrides\" only apply to a template instance");
        ApplyOverrides(*o, ov, ctx);
    }
    if (JsonView ch = j.Get("children"); ch.Valid()) {
        LoadContext::Scope s(ctx, "children");
        if (!ch.IsArray()) ctx.Fail("expected an array of children");
        for (size_t i = 0; i < ch.Size(); ++i) {
            LoadContext::Index at(ctx, i);
            // The recursion is as deep as the JSON nests, which ParseJsonFile has limited.
            BuildNode(tpl, ch[i], ctx, o);
        }
    }
    return *o;
}

}  // namespace

std::shared_ptr<Template> LoadTemplateFile(Resources& resources, const std::string& path,
                                           const std::filesystem::path& file) {
    // Lives to the end of the function, because the deferred calls may still use its context and
    // JSON. An error in any step throws before the return, so the store does not cache a
    // half-built template.
    JsonDocument doc(resources, file, "a template must be a JSON object (its root node)");
    LoadContext& ctx = doc.ctx;
    auto tpl = std::make_shared<Template>(path);
    BuildNode(*tpl, doc.root, ctx, nullptr);
    // References resolve once the whole tree stands, so they may point forward.
    for (auto& d : ctx.deferred) d();
    return tpl;
}

}  // namespace engine
