/*
 * Reads JSON values into reflected fields and keeps track of the place in the document for error
 * messages. ReadObject matches each key to a field and calls its reader with the key pushed onto
 * the context's path, so a failure deeper down names the full path. Failures leave as AssetError,
 * and values read before one stay written.
 */
#include "engine/core/Fields.h"

#include "engine/core/SceneObject.h"

namespace engine {

std::string LoadContext::JsonPath() const {
    std::string out;
    for (const auto& seg : path) {
        if (!out.empty()) out += '.';
        out += seg;
    }
    return out;
}

std::string LoadContext::Where() const {
    std::string p = JsonPath();
    return p.empty() ? file : file + ": " + p;
}

void LoadContext::Fail(std::string_view message) const {
    FailAt(Where(), message);
}

void LoadContext::FailAt(const std::string& where, std::string_view message) {
    throw AssetError(where + ": " + std::string(message));
}

LoadContext::Index::Index(LoadContext& c, size_t i) : ctx(c) {
    // A list at the document's root has no segment to extend, so an empty one is added; JsonPath
    // shows nothing for it.
    if (ctx.path.empty()) ctx.path.emplace_back();
    saved = ctx.path.back();
    // Nested lists extend the same segment: "points" becomes "points[2]", then "points[2][0]".
    // Each destructor puts back the text it saved, so they must end in reverse order.
    ctx.path.back() += "[" + std::to_string(i) + "]";
}
LoadContext::Index::~Index() {
    ctx.path.back() = saved;
}

void FieldSet::ReadObject(void* obj, JsonView json, LoadContext& ctx, std::string_view typeName,
                          std::initializer_list<std::string_view> skip) const {
    if (!json.IsObject()) ctx.Fail(std::string("expected an object, found ") + json.KindName());
    // The loop runs over the data's keys, not the fields, so a field the data leaves out keeps its
    // present value.
    for (const std::string& key : json.Keys()) {
        bool skipped = false;
        for (auto s : skip) skipped |= (s == key);
        if (skipped) continue;
        const Field* f = Find(key);
        if (!f) ctx.Fail("unknown field '" + key + "' of " + std::string(typeName));
        LoadContext::Scope at(ctx, key);
        f->read(obj, json.Get(key), ctx);
    }
}

namespace detail {

// `out` needs room for `maxCount` floats. Entries past the array's end are left alone, which
// ReadColor relies on for its default alpha.
void ReadFloats(float* out, int minCount, int maxCount, JsonView j, LoadContext& ctx) {
    if (!j.IsArray() || int(j.Size()) < minCount || int(j.Size()) > maxCount) {
        ctx.Fail(minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                                      : "expected an array of " + std::to_string(minCount) + " to " +
                                            std::to_string(maxCount) + " numbers");
    }
    for (size_t i = 0; i < j.Size(); ++i) {
        if (!j[i].IsNumber()) ctx.Fail("expected numbers in the array");
        out[i] = float(j[i].Number());
    }
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void ReadColor(Color& c, JsonView j, LoadContext& ctx) {
    if (j.IsString()) {
        std::string_view s = j.String();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] == '#') {
                int v[4] = {0, 0, 0, 255};
                bool ok = true;
                // Seven characters give 3 pairs and nine give 4. "#FF8000" reads as 255, 128, 0
                // and keeps the preset alpha of 255.
                for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                    int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
                    // A bad digit yields −1 and only clears `ok`; the value computed from it is
                    // then not used.
                    ok &= hi >= 0 && lo >= 0;
                    v[i] = hi * 16 + lo;
                }
                if (ok) {
                    c = Color::Bytes(v[0], v[1], v[2], v[3]);
                    return;
                }
            }
        }
        ctx.Fail("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    }
    float v[4] = {1, 1, 1, 1};
    ReadFloats(v, 3, 4, j, ctx);
    c = Color(v[0], v[1], v[2], v[3]);
}

SceneObject* ResolveTemplatePath(LoadContext& ctx, std::string_view path) {
    if (!ctx.root) return nullptr;
    // A reference of just "@" arrives here as an empty path and means the root itself.
    if (path.empty() || path == ".") return ctx.root;
    return ctx.root->Find(path);
}

}  // namespace detail
}  // namespace engine
