#pragma once
// The resource store: every template, settings record, text, picture and sound,
// addressed by resource path. "Prefabs/Enemy/Enemy" as a template is the file
// <root>/Prefabs/Enemy/Enemy.prefab.json. Each resource loads once and is shared.
// The store keeps what it loaded until ReleaseUnused finds nothing else holding it (a
// level's template, materials and pictures once the level is gone).
//
// Kinds by suffix: .prefab.json templates and scenes, .asset.json settings records,
// .txt texts; other services register theirs (pictures, sounds, clips, meshes).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class Template;

// A missing resource. The game constructs it with its own message text.
class ResourceNotFound : public std::runtime_error {
public:
    ResourceNotFound(const std::string& message, std::string path)
        : std::runtime_error(message), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct TextAsset {
    std::string text;
};

// Which suffix a kind of resource has. Specialise for new kinds, or register a loader.
// A specialisation may also bring the loader, registered with a store on first use:
//   static std::shared_ptr<T> Load(Resources&, const std::string& path, const std::filesystem::path& file);
template <class T>
struct ResourceKind;
template <>
struct ResourceKind<Template> {
    static constexpr const char* suffix = ".prefab.json";
};
template <>
struct ResourceKind<TextAsset> {
    static constexpr const char* suffix = ".txt";
};

class Resources {
public:
    // Loads `path` (without suffix) from the file at `file`; throws AssetError on bad data.
    using Loader = std::function<std::shared_ptr<const void>(Resources&, const std::string& path,
                                                             const std::filesystem::path& file)>;

    explicit Resources(std::filesystem::path root);
    ~Resources();
    const std::filesystem::path& Root() const { return root_; }

    // Loads (once) and returns a resource. Throws ResourceNotFound when no file exists.
    template <class T>
    Res<T> Load(std::string_view path);
    // Whether a resource of this kind exists at path.
    template <class T>
    bool Exists(std::string_view path) const {
        return FileExists(std::string(path) + SuffixOf<T>());
    }
    // Resource paths of every file with `suffix` directly in `folder`, in name order.
    std::vector<std::string> List(std::string_view folder, std::string_view suffix) const;
    // Every resource path with `suffix` anywhere under `folder` (or the whole store), in name order.
    std::vector<std::string> ListRecursive(std::string_view folder, std::string_view suffix) const;

    template <class T>
    void RegisterLoader(
        std::string suffix,
        std::function<std::shared_ptr<T>(Resources&, const std::string&, const std::filesystem::path&)> fn);
    void RegisterKind(std::type_index type, std::string suffix, Loader loader) {
        kinds_[type] = Kind{std::move(suffix), std::move(loader)};
    }
    // The file name as messages show it: "assets/Prefabs/X.prefab.json".
    std::string DisplayName(const std::filesystem::path& file) const;
    // Throws ResourceNotFound for a path that would leave the resource folder: one with a
    // ".." segment or a leading "/" (outside input such as --scene or a template's "res:").
    static void CheckInside(std::string_view path);
    std::filesystem::path FileFor(std::string_view pathWithSuffix) const;
    bool FileExists(std::string_view pathWithSuffix) const;
    // The bytes of a resource file; one larger than MAX_FILE_BYTES is refused (AssetError
    // naming the file and the limit) before it is read.
    static constexpr uint64_t MAX_FILE_BYTES = uint64_t(16) << 20;
    // A file of the resource folder is read where its links lead, and refused (AssetError)
    // when that is outside the folder; a file named outside it (a system font) is read as is.
    std::string ReadFile(const std::filesystem::path& file) const;
    void ClearCache() { cache_.clear(); }
    size_t CachedCount() const { return cache_.size(); }
    // Whether a resource of this kind is held by the store at path.
    template <class T>
    bool IsCached(std::string_view path) const {
        return cache_.count({std::type_index(typeid(T)), std::string(path)}) != 0;
    }
    // Drops every resource that only the store still holds, then those that only the
    // dropped ones held (a template's materials, a material's picture), and so on.
    // Returns how many were dropped. A later Load reads a dropped resource afresh.
    size_t ReleaseUnused();

    // Loads a resource of a kind given by suffix alone (asset checks).
    void LoadAny(const std::string& pathWithSuffix);
    std::vector<std::string> RegisteredSuffixes() const;

private:
    std::filesystem::path Resolved(const std::filesystem::path& file) const;
    struct Kind {
        std::string suffix;
        Loader loader;
    };
    template <class T>
    std::string SuffixOf() const;
    std::shared_ptr<const void> LoadErased(std::type_index type, std::string_view path);
    const Kind* KindFor(std::type_index type) const;

    std::filesystem::path root_;
    std::unordered_map<std::type_index, Kind> kinds_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
    std::vector<std::string> loading_;  // paths being loaded, to catch cycles
};

// Resource kinds known to every store: register once at start-up (next to the
// component types, in RegisterEngineTypes / RegisterGameTypes); each Resources made
// afterwards knows them.
void RegisterResourceKind(std::type_index type, std::string suffix, Resources::Loader loader);
template <class T>
void RegisterResourceKind(std::string suffix,
                          std::function<std::shared_ptr<T>(Resources&, const std::string&, const std::filesystem::path&)> fn) {
    RegisterResourceKind(typeid(T), std::move(suffix),
                         [fn](Resources& r, const std::string& p, const std::filesystem::path& f) {
                             return std::shared_ptr<const void>(fn(r, p, f));
                         });
}

// Registers a kind that brings its own loader (a ResourceKind<T> with Load) for every
// store, so that asset checks know it before anything asked for it.
template <class T>
void RegisterResourceKind() {
    RegisterResourceKind<T>(ResourceKind<T>::suffix, &ResourceKind<T>::Load);
}

// Parses a JSON file (comments allowed); `keep` holds the document alive for the view.
// Throws AssetError naming the file, line and column on bad JSON.
JsonView ParseJsonFile(Resources& r, const std::filesystem::path& file, std::shared_ptr<const void>& keep);

// A data file being loaded: its parsed JSON object and the load context that names the
// file in errors. Throws AssetError when the file is not valid JSON or not an object
// (`notAnObject` is that message, e.g. "a material must be a JSON object").
struct JsonDocument {
    JsonDocument(Resources& r, const std::filesystem::path& file, std::string_view notAnObject);
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;
    LoadContext ctx;
    JsonView root;

private:
    std::shared_ptr<const void> keep_;
};

// Settings record types by the name their files give in "record" (or, in files without
// one, in "type"), so that asset checks can load every record without knowing its C++
// type. A record with a field called "type" names its kind under "record".
void RegisterRecordType(std::string name, std::function<void(Resources&, const std::string& path)> load);
template <class S>
void RegisterRecordType(std::string name) {
    RegisterRecordType(std::move(name), [](Resources& r, const std::string& path) { (void)r.Load<S>(path); });
}

template <class T>
std::string Resources::SuffixOf() const {
    if constexpr (requires { ResourceKind<T>::suffix; }) {
        return ResourceKind<T>::suffix;
    } else {
        const Kind* k = KindFor(typeid(T));
        return k ? k->suffix : std::string(".asset.json");
    }
}

template <class T>
void Resources::RegisterLoader(
    std::string suffix,
    std::function<std::shared_ptr<T>(Resources&, const std::string&, const std::filesystem::path&)> fn) {
    kinds_[typeid(T)] =
        Kind{std::move(suffix), [fn](Resources& r, const std::string& p, const std::filesystem::path& f) {
                 return std::shared_ptr<const void>(fn(r, p, f));
             }};
}

template <class T>
Res<T> Resources::Load(std::string_view path) {
    if constexpr (requires { ResourceKind<T>::Load; }) {
        // A kind that brings its own loader registers itself with every store on first use.
        if (!KindFor(typeid(T))) RegisterLoader<T>(ResourceKind<T>::suffix, &ResourceKind<T>::Load);
    }
    if constexpr (Reflected<T> && !requires { ResourceKind<T>::suffix; }) {
        // Settings records load through their reflected fields.
        if (!KindFor(typeid(T))) {
            RegisterKind(typeid(T), ".asset.json",
                         [](Resources& r, const std::string& p, const std::filesystem::path& f) {
                             auto rec = std::make_shared<T>();
                             JsonDocument doc(r, f, "a settings record must be a JSON object");
                             LoadContext& ctx = doc.ctx;
                             JsonView j = doc.root;
                             (void)p;
                             // The kind is named under "record" (then "type" may be a
                             // field of the record), or in older files under "type".
                             if (j.Get("record").Valid())
                                 RecordFields<T>().ReadObject(rec.get(), j, ctx, "record", {"record"});
                             else
                                 ReadRecord(*rec, j, ctx, "record");
                             for (auto& d : ctx.deferred) d();
                             return std::shared_ptr<const void>(std::move(rec));
                         });
        }
    }
    auto p = LoadErased(typeid(T), path);
    return Res<T>(std::static_pointer_cast<const T>(p), std::string(path));
}

}  // namespace engine
