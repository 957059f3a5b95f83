#pragma once
// Reflected fields that name resources: a Res<T> field reads "res:Path/To/Resource"
// (or null) and loads the resource from the store of the load in progress. A type
// with Res<T> fields includes this next to its Reflect.
//
//   Res<Template> prefab;   // "prefab": "res:Prefabs/Enemy/Enemy"
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Fields.h"

namespace engine {

namespace detail {
// Reads "res:Path" into `pathOut`; anything else fails with the load context's place.
void ReadResourceRef(LoadContext& ctx, JsonView j, std::string& pathOut);

template <class T>
Res<T> LoadResourceFor(LoadContext& ctx, const std::string& path) {
    if (!ctx.resources) ctx.Fail("resource references need a resource store");
    try {
        return ctx.resources->Load<T>(path);
    } catch (const ResourceNotFound& e) {
        // Name the file and the field that asked for it; a resource missing deeper down
        // already names its own referrer.
        if (e.Path() != path) throw;
        throw ResourceNotFound(ctx.Where() + ": " + e.what(), e.Path());
    }
}
}  // namespace detail

template <class X>
struct FieldCodec<Res<X>> {
    static constexpr bool hasRefs = false;
    static void Read(Res<X>& v, JsonView j, LoadContext& ctx) {
        if (j.IsNull()) {
            v = Res<X>();
            return;
        }
        std::string path;
        detail::ReadResourceRef(ctx, j, path);
        v = detail::LoadResourceFor<X>(ctx, path);
    }
};

}  // namespace engine
