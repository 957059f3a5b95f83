#pragma once
// Reflected fields: a component or settings record declares, once and next to its
// members, the names its data uses. Loaders read templates and records through them,
// and template cloning rewires the reference fields through them.
//
//   static void Reflect(engine::Fields<Rotate>& f) {
//       f.Add("speed", &Rotate::speed).Add("eulerAngles", &Rotate::eulerAngles);
//   }
//
// Field values in data: bool, numbers, texts, [x, y(, z(, w))] vectors, colours as
// [r, g, b(, a)] or "#RRGGBB(AA)", rotations as Euler degrees, enums by name or number,
// arrays, nested records (objects), and "@Path/In/Template" references to objects,
// nodes or components of the same template. "res:Path" references to resources
// (Res<T> fields) read through engine/assets/ResourceFields.h, which a type with such
// fields includes.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Resources;
class SceneObject;
class SceneNode;
class Component;
class Template;

// A broken asset: the message names the file and the JSON path.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a loader is, for error messages, and what references wait for the tree.
struct LoadContext {
    std::string file;               // as shown in messages, e.g. "assets/Prefabs/X.prefab.json"
    std::vector<std::string> path;  // JSON path segments
    Resources* resources = nullptr;
    SceneObject* root = nullptr;                  // the template root that "@" paths start from
    std::vector<std::function<void()>> deferred;  // reference resolution, after the tree is built

    std::string JsonPath() const;
    [[noreturn]] void Fail(std::string_view message) const;
    [[noreturn]] static void FailAt(const std::string& where, std::string_view message);
    std::string Where() const;  // "file: path"

    struct Scope {
        LoadContext& ctx;
        Scope(LoadContext& c, std::string segment) : ctx(c) { ctx.path.push_back(std::move(segment)); }
        ~Scope() { ctx.path.pop_back(); }
    };
    // Appends "[i]" to the last segment.
    struct Index {
        LoadContext& ctx;
        std::string saved;
        Index(LoadContext& c, size_t i);
        ~Index();
    };
};

// Maps prototype objects and components of one template to their copies; or, when a
// live tree is captured into a template, the live objects and components to their
// prototypes (`live`). Anything outside the mapped tree is kept as it is.
struct Remap {
    const Template* from = nullptr;
    std::span<SceneObject* const> objects;
    std::span<Component* const> components;
    const std::unordered_map<const void*, void*>* live = nullptr;
    SceneObject* MapObject(SceneObject* o) const;
    Component* MapComponent(Component* c) const;
};

// Names for an enum: specialise with ORB_ENUM_NAMES(Type, {"A", Type::A}, ...).
template <class E>
struct EnumTraits;

#define ORB_ENUM_NAMES(E, ...)                                                    \
    template <>                                                                   \
    struct engine::EnumTraits<E> {                                                \
        static constexpr std::pair<std::string_view, E> values[] = {__VA_ARGS__}; \
    }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::values;
};

template <class E>
std::string_view EnumName(E value) {
    if constexpr (NamedEnum<E>) {
        for (const auto& [name, v] : EnumTraits<E>::values)
            if (v == value) return name;
    }
    return {};
}

// A loaded resource, shared by every user. `Path()` is its resource path.
template <class T>
class Res {
public:
    Res() = default;
    Res(std::shared_ptr<const T> p, std::string path) : ptr_(std::move(p)), path_(std::move(path)) {}
    const T* Get() const { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    const T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    const std::string& Path() const { return path_; }
    const std::shared_ptr<const T>& Shared() const { return ptr_; }
    bool operator==(const Res& o) const { return ptr_ == o.ptr_; }

private:
    std::shared_ptr<const T> ptr_;
    std::string path_;
};

template <class T>
class Fields;

// The reflected fields of one type.
struct FieldSet {
    struct Field {
        std::string name;
        std::function<void(void*, JsonView, LoadContext&)> read;
    };
    std::vector<Field> fields;
    std::vector<std::function<void(void*, const Remap&)>> rewires;
    const Field* Find(std::string_view name) const {
        for (const auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
    // Reads every member of `json` into `obj`; unknown names (other than `skip`) are errors.
    void ReadObject(void* obj, JsonView json, LoadContext& ctx, std::string_view typeName,
                    std::initializer_list<std::string_view> skip = {}) const;
    void Rewire(void* obj, const Remap& r) const {
        for (const auto& w : rewires) w(obj, r);
    }
};

template <class S>
concept Reflected = requires(Fields<S>& f) {
    S::Reflect(f);
};

namespace detail {
// Resolves an "@Path" reference inside the template being loaded.
SceneObject* ResolveTemplatePath(LoadContext& ctx, std::string_view path);
template <class X>
X* PickTarget(SceneObject* o);
template <class X>
X* RemapTarget(X* raw, const Remap& r);
}  // namespace detail

template <class V, class Enable = void>
struct FieldCodec {
    static_assert(sizeof(V) == 0, "this field type has no reader; add a FieldCodec specialisation");
};

template <class S>
const FieldSet& RecordFields();

// ---- codecs ------------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static constexpr bool hasRefs = false;
    static void Read(bool& v, JsonView j, LoadContext& ctx) {
        if (!j.IsBool()) ctx.Fail(std::string("expected true or false, found ") + j.KindName());
        v = j.Bool();
    }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static constexpr bool hasRefs = false;
    static void Read(V& v, JsonView j, LoadContext& ctx) {
        if (!j.IsInteger()) ctx.Fail(std::string("expected a whole number, found ") + j.KindName());
        constexpr int64_t lo = int64_t(std::numeric_limits<V>::min());
        constexpr int64_t hi = sizeof(V) < 8 || std::is_signed_v<V> ? int64_t(std::numeric_limits<V>::max())
                                                                    : std::numeric_limits<int64_t>::max();
        if (!j.IsIntegerWithin(lo, hi))
            ctx.Fail("the whole number is beyond this field's range (" + std::to_string(lo) + " to " +
                     std::to_string(hi) + ")");
        v = V(j.Integer());
    }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static constexpr bool hasRefs = false;
    static void Read(V& v, JsonView j, LoadContext& ctx) {
        if (!j.IsNumber()) ctx.Fail(std::string("expected a number, found ") + j.KindName());
        v = V(j.Number());
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool hasRefs = false;
    static void Read(std::string& v, JsonView j, LoadContext& ctx) {
        if (!j.IsString()) ctx.Fail(std::string("expected a text, found ") + j.KindName());
        v = std::string(j.String());
    }
};

namespace detail {
void ReadFloats(float* out, int minCount, int maxCount, JsonView j, LoadContext& ctx);
void ReadColor(Color& c, JsonView j, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static constexpr bool hasRefs = false;
    static void Read(Vec2& v, JsonView j, LoadContext& ctx) { detail::ReadFloats(&v.x, 2, 2, j, ctx); }
};
template <>
struct FieldCodec<Vec3> {
    static constexpr bool hasRefs = false;
    static void Read(Vec3& v, JsonView j, LoadContext& ctx) { detail::ReadFloats(&v.x, 3, 3, j, ctx); }
};
template <>
struct FieldCodec<Vec4> {
    static constexpr bool hasRefs = false;
    static void Read(Vec4& v, JsonView j, LoadContext& ctx) { detail::ReadFloats(&v.x, 4, 4, j, ctx); }
};
template <>
struct FieldCodec<Quat> {
    static constexpr bool hasRefs = false;
    static void Read(Quat& v, JsonView j, LoadContext& ctx) {
        Vec3 e{0.0f};
        detail::ReadFloats(&e.x, 3, 3, j, ctx);
        v = EulerToQuat(e);
    }
};
template <>
struct FieldCodec<Color> {
    static constexpr bool hasRefs = false;
    static void Read(Color& v, JsonView j, LoadContext& ctx) { detail::ReadColor(v, j, ctx); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool hasRefs = false;
    static void Read(E& v, JsonView j, LoadContext& ctx) {
        if (j.IsInteger()) {
            using U = std::underlying_type_t<E>;
            constexpr int64_t lo = int64_t(std::numeric_limits<U>::min());
            constexpr int64_t hi = sizeof(U) < 8 || std::is_signed_v<U>
                                       ? int64_t(std::numeric_limits<U>::max())
                                       : std::numeric_limits<int64_t>::max();
            if (!j.IsIntegerWithin(lo, hi))
                ctx.Fail("the number is beyond this enumeration's range (" + std::to_string(lo) + " to " +
                         std::to_string(hi) + ")");
            v = E(j.Integer());
            return;
        }
        if constexpr (NamedEnum<E>) {
            if (j.IsString()) {
                for (const auto& [name, value] : EnumTraits<E>::values) {
                    if (name == j.String()) {
                        v = value;
                        return;
                    }
                }
                std::string known;
                for (const auto& [name, value] : EnumTraits<E>::values) {
                    if (!known.empty()) known += ", ";
                    known += name;
                }
                ctx.Fail("unknown value '" + std::string(j.String()) + "' (one of: " + known + ")");
            }
        }
        ctx.Fail(std::string("expected an enum name or number, found ") + j.KindName());
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static constexpr bool hasRefs = FieldCodec<V>::hasRefs;
    static void Read(std::vector<V>& v, JsonView j, LoadContext& ctx) {
        if (!j.IsArray()) ctx.Fail(std::string("expected an array, found ") + j.KindName());
        v.clear();
        v.resize(j.Size());
        for (size_t i = 0; i < j.Size(); ++i) {
            LoadContext::Index at(ctx, i);
            FieldCodec<V>::Read(v[i], j[i], ctx);
        }
    }
    static void Rewire(std::vector<V>& v, const Remap& r) {
        if constexpr (hasRefs)
            for (auto& e : v) FieldCodec<V>::Rewire(e, r);
    }
};

template <class V>
struct FieldCodec<std::map<std::string, V>> {
    static constexpr bool hasRefs = FieldCodec<V>::hasRefs;
    static void Read(std::map<std::string, V>& v, JsonView j, LoadContext& ctx) {
        if (!j.IsObject()) ctx.Fail(std::string("expected an object, found ") + j.KindName());
        v.clear();
        for (const auto& key : j.Keys()) {
            LoadContext::Scope at(ctx, key);
            FieldCodec<V>::Read(v[key], j.Get(key), ctx);
        }
    }
    static void Rewire(std::map<std::string, V>& v, const Remap& r) {
        if constexpr (hasRefs)
            for (auto& [k, e] : v) FieldCodec<V>::Rewire(e, r);
    }
};

template <class S>
struct FieldCodec<S, std::enable_if_t<Reflected<S> && !std::is_base_of_v<Component, S>>> {
    static constexpr bool hasRefs = true;  // checked at run time: RecordFields<S>().rewires
    static void Read(S& v, JsonView j, LoadContext& ctx) {
        if (!j.IsObject()) ctx.Fail(std::string("expected an object, found ") + j.KindName());
        RecordFields<S>().ReadObject(&v, j, ctx, "record");
    }
    static void Rewire(S& v, const Remap& r) { RecordFields<S>().Rewire(&v, r); }
};

template <class X>
struct FieldCodec<Ref<X>> {
    static constexpr bool hasRefs = true;
    static void Read(Ref<X>& v, JsonView j, LoadContext& ctx) {
        if (j.IsNull()) {
            v.Reset();
            return;
        }
        if (!j.IsString() || j.String().empty() || j.String()[0] != '@')
            ctx.Fail("expected a reference \"@Path/In/Template\" or null");
        std::string path(j.String().substr(1));
        std::string where = ctx.Where();
        LoadContext* c = &ctx;
        Ref<X>* slot = &v;
        ctx.deferred.push_back([c, slot, path, where]() {
            SceneObject* o = detail::ResolveTemplatePath(*c, path);
            if (!o) LoadContext::FailAt(where, "no object at '@" + path + "' in this template");
            X* target = detail::PickTarget<X>(o);
            if (!target)
                LoadContext::FailAt(where,
                                    "the object at '@" + path + "' has no component of the needed type");
            *slot = Ref<X>(target);
        });
    }
    static void Rewire(Ref<X>& v, const Remap& r) {
        if (X* raw = v.Raw()) v.SetRaw(detail::RemapTarget<X>(raw, r));
    }
};

// ---- the builder -------------------------------------------------------------------

template <class T>
class Fields {
public:
    explicit Fields(FieldSet& set,
                    std::vector<std::pair<std::string, std::function<void(Component&)>>>* methods = nullptr)
        : set_(set), methods_(methods) {}

    template <class V, class Owner>
    requires std::is_base_of_v<Owner, T> Fields& Add(std::string name, V Owner::*member) {
        set_.fields.push_back({std::move(name), [member](void* obj, JsonView j, LoadContext& ctx) {
                                   FieldCodec<V>::Read(static_cast<T*>(obj)->*member, j, ctx);
                               }});
        if constexpr (FieldCodec<V>::hasRefs) {
            set_.rewires.push_back([member](void* obj, const Remap& r) {
                FieldCodec<V>::Rewire(static_cast<T*>(obj)->*member, r);
            });
        }
        return *this;
    }

    // A method callable by name through Invoke.
    template <class Owner>
    requires std::is_base_of_v<Owner, T> Fields& Method(std::string name, void (Owner::*fn)()) {
        if (methods_) {
            methods_->push_back({std::move(name), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
        }
        return *this;
    }

    // Fields of a base class, declared by the base's own Reflect.
    template <class Base>
    requires std::is_base_of_v<Base, T> Fields& Inherit() {
        Fields<Base> base(set_, methods_);
        Base::Reflect(base);
        // Base pointers and derived pointers coincide for single inheritance; the
        // base reader gets the object already cast by the caller.
        return *this;
    }

private:
    FieldSet& set_;
    std::vector<std::pair<std::string, std::function<void(Component&)>>>* methods_;
};

template <class S>
const FieldSet& RecordFields() {
    static const FieldSet set = [] {
        FieldSet s;
        Fields<S> f(s);
        S::Reflect(f);
        return s;
    }();
    return set;
}

// Reads a plain settings record from JSON (unknown fields are errors).
template <class S>
void ReadRecord(S& out, JsonView json, LoadContext& ctx, std::string_view typeName) {
    RecordFields<S>().ReadObject(&out, json, ctx, typeName, {"type"});
}

}  // namespace engine

// ---- reference targets (need complete object types) ----------------------------------
#include "engine/core/SceneObject.h"

namespace engine::detail {
template <class X>
X* PickTarget(SceneObject* o) {
    if constexpr (std::is_same_v<X, SceneObject>) {
        return o;
    } else if constexpr (std::is_same_v<X, SceneNode>) {
        return &o->Node();
    } else {
        return o->GetComponent<X>();
    }
}
template <class X>
X* RemapTarget(X* raw, const Remap& r) {
    if constexpr (std::is_same_v<X, SceneObject>) {
        return r.MapObject(raw);
    } else if constexpr (std::is_same_v<X, SceneNode>) {
        return &r.MapObject(&raw->Object())->Node();
    } else {
        return static_cast<X*>(r.MapComponent(raw));
    }
}
}  // namespace engine::detail
