/*
 * Turns resource paths into files under one root folder, runs the loader of the requested C++ type
 * on them and keeps the results in a cache keyed by type and path. LoadErased is the centre: the
 * header's typed Load ends there, and a loader may call back into the same store for what it
 * refers to, so loads nest and loading_ works as their stack. File text comes through ReadFile,
 * which checks links and size; ParseJsonFile builds on it and bounds nesting and numbers. A store
 * copies the global kinds when it is constructed, so those must be registered before.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/TemplateLoader.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
// A static inside the function is built on first call, so a registration made during static
// initialisation of another source file finds the table ready.
std::map<std::string, std::function<void(Resources&, const std::string&)>>& RecordTypes() {
    static std::map<std::string, std::function<void(Resources&, const std::string&)>> types;
    return types;
}

// The length test comes first because the subtraction would wrap for a shorter string. A string
// equal to the suffix matches and leaves an empty stem.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
}  // namespace

static std::unordered_map<std::type_index, std::pair<std::string, Resources::Loader>>& GlobalKinds() {
    static std::unordered_map<std::type_index, std::pair<std::string, Resources::Loader>> kinds;
    return kinds;
}

// Registering a type again replaces its entry; stores that exist already keep the kinds they
// copied.
void RegisterResourceKind(std::type_index type, std::string suffix, Resources::Loader loader) {
    GlobalKinds()[type] = {std::move(suffix), std::move(loader)};
}

// Unlike the kinds, this table is read when LoadAny runs, so a late registration also reaches
// existing stores.
void RegisterRecordType(std::string name, std::function<void(Resources&, const std::string& path)> load) {
    RecordTypes()[std::move(name)] = std::move(load);
}

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {
    // The global kinds go in first, so the two built-in loaders below replace a global entry for
    // Template or TextAsset.
    for (const auto& [type, kind] : GlobalKinds()) kinds_[type] = Kind{kind.first, kind.second};
    RegisterLoader<Template>(".prefab.json",
                             [](Resources& r, const std::string& path, const std::filesystem::path& f) {
                                 return LoadTemplateFile(r, path, f);
                             });
    RegisterLoader<TextAsset>(".txt", [](Resources& r, const std::string&, const std::filesystem::path& f) {
        auto t = std::make_shared<TextAsset>();
        t->text = r.ReadFile(f);
        return t;
    });
}

Resources::~Resources() = default;

// The pointer leads into kinds_. An unordered_map keeps its elements in place when it grows, so
// LoadErased can go on using it while a nested load registers further kinds.
const Resources::Kind* Resources::KindFor(std::type_index type) const {
    auto it = kinds_.find(type);
    return it == kinds_.end() ? nullptr : &it->second;
}

std::string Resources::DisplayName(const std::filesystem::path& file) const {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, root_, ec);
    std::string base = root_.filename().string();
    // A root written with a trailing slash, such as "game/assets/", has an empty filename; its
    // parent path then gives "assets".
    if (base.empty()) base = root_.parent_path().filename().string();
    if (ec || rel.empty()) return file.string();
    return base + "/" + rel.generic_string();
}

// Works on the text alone, without touching the disk; links are followed later, in Resolved. Whole
// segments are compared, so "a/../b" is refused while "a..b" passes. The empty path passes too and
// stands for the root folder in the list methods.
void Resources::CheckInside(std::string_view path) {
    bool leaves = !path.empty() && (path.front() == '/' || path.front() == '\\');
    // For "a/.." the first round takes "a" (0 to 1) and the second ".." (2 to 4). With <= a path
    // ending in a slash still gets a last, empty segment, and start then moves past the size and
    // ends the loop.
    for (size_t start = 0; !leaves && start <= path.size();) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") leaves = true;
        start = end + 1;
    }
    if (leaves) {
        throw ResourceNotFound("resource path \"" + std::string(path) +
                                   "\" is refused: a resource path stays inside the resource folder "
                                   "(no \"..\" segment, no leading \"/\")",
                               std::string(path));
    }
}

// The check has to come before the join: operator/ drops root_ when its right side is an absolute
// path.
std::filesystem::path Resources::FileFor(std::string_view pathWithSuffix) const {
    CheckInside(pathWithSuffix);
    return root_ / std::filesystem::path(std::string(pathWithSuffix));
}

// A refused path still throws here, but a file system error counts as "not there", and so does a
// folder.
bool Resources::FileExists(std::string_view pathWithSuffix) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(FileFor(pathWithSuffix), ec);
}

std::filesystem::path Resources::Resolved(const std::filesystem::path& file) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = root_.lexically_normal();
    const fs::path asked = file.lexically_normal();
    // Compares component by component, so "/game/assets2" does not count as lying under
    // "/game/assets", as it would with a plain text prefix.
    auto [r, f] = std::mismatch(root.begin(), root.end(), asked.begin(), asked.end());
    // A normalised root with a trailing slash ends in an empty component that the file's path
    // lacks; a mismatch at just that component still means under the root.
    const bool underRoot = r == root.end() || (std::next(r) == root.end() && r->empty());
    if (!underRoot) return file;  // not a file of the store (a font of the system, say)
    const fs::path real = fs::canonical(file, ec);
    if (ec) return file;  // missing: the open reports it
    const fs::path realRoot = fs::canonical(root_, ec);
    if (ec) return file;
    // Both sides are canonical here because the root folder may itself be reached through a link;
    // compared with root_ as written, its own files would seem to lie outside.
    auto [rr, ff] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
    if (rr != realRoot.end())
        throw AssetError(
            (root.filename().empty() ? root.parent_path().filename() : root.filename()).string() + "/" +
            asked.lexically_relative(root).generic_string() + " leads through a link to " + real.string() +
            ", outside the resource folder " + realRoot.string() + ": refused");
    return real;
}

std::string Resources::ReadFile(const std::filesystem::path& file) const {
    // Read where its links lead, once that is known to lie in the resource folder.
    const std::filesystem::path real = Resolved(file);
    // Binary mode keeps the bytes as they are, with no line-end translation.
    std::ifstream in(real, std::ios::binary);
    if (!in) throw ResourceNotFound("cannot read " + DisplayName(file), file.string());
    std::error_code ec;
    // Exactly 16777216 bytes still pass. When the size can't be determined, the test is skipped
    // and the file is read.
    if (const uintmax_t size = std::filesystem::file_size(real, ec); !ec && size > MAX_FILE_BYTES)
        throw AssetError(DisplayName(file) + " is " + std::to_string(size) + " bytes, more than the limit of " +
                         std::to_string(MAX_FILE_BYTES) + " bytes (16 MiB) for a resource file");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The key holds the type as well as the path, so one path can be cached once per type. A cached
// resource is returned before the disk is looked at, even if its file has gone since.
std::shared_ptr<const void> Resources::LoadErased(std::type_index type, std::string_view path) {
    CheckInside(path);
    auto key = std::make_pair(type, std::string(path));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const Kind* kind = KindFor(type);
    if (!kind)
        throw std::logic_error("no loader registered for the resource kind of '" + std::string(path) + "'");
    std::string withSuffix = std::string(path) + kind->suffix;
    std::filesystem::path file = FileFor(withSuffix);
    if (!FileExists(withSuffix)) {
        throw ResourceNotFound("resource not found: " + withSuffix, std::string(path));
    }
    // A resource enters the cache after its loader returns, so a cycle would otherwise recurse
    // without end. If A loads B and B asks for A, loading_ is [A, B]: A is found and the message
    // names B as the way there.
    if (std::find(loading_.begin(), loading_.end(), withSuffix) != loading_.end()) {
        throw AssetError(DisplayName(file) + ": includes itself (through " + loading_.back() + ")");
    }
    loading_.push_back(withSuffix);
    std::shared_ptr<const void> loaded;
    try {
        loaded = kind->loader(*this, std::string(path), file);
    } catch (...) {
        // The entry must go on failure too, or the next attempt at this path would be reported as
        // a cycle. Nothing is cached then, so a later load tries afresh.
        loading_.pop_back();
        throw;
    }
    loading_.pop_back();
    cache_[key] = loaded;
    return loaded;
}

size_t Resources::ReleaseUnused() {
    size_t dropped = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = cache_.begin(); it != cache_.end();) {
            // A count of 1 is the cache's own reference. If a material sorts before the template
            // that holds it, the first sweep sees it at 2 and drops the template, the second drops
            // the material, a third finds nothing, and the result is 2.
            if (it->second.use_count() == 1) {
                // Dropping it may leave what it held to the store alone: sweep again.
                it = cache_.erase(it);
                ++dropped;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

// A folder that doesn't exist gives an empty list. The suffix is cut off, so the results can be
// passed to Load as they are.
std::vector<std::string> Resources::List(std::string_view folder, std::string_view suffix) const {
    CheckInside(folder);
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::path dir = root_ / std::string(folder);
    if (!std::filesystem::is_directory(dir, ec)) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        if (!EndsWith(name, suffix)) continue;
        names.push_back(name.substr(0, name.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    // For the root folder the prefix must stay empty: a leading "/" would make CheckInside refuse
    // the listed paths.
    std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    for (auto& n : names) out.push_back(prefix + n);
    return out;
}

std::vector<std::string> Resources::ListRecursive(std::string_view folder, std::string_view suffix) const {
    CheckInside(folder);
    std::vector<std::string> out;
    std::error_code ec;
    std::filesystem::path dir = root_ / std::string(folder);
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        // Taken relative to the root rather than to the folder, and with forward slashes on each
        // platform, so the result is a resource path.
        std::string rel = std::filesystem::relative(e.path(), root_).generic_string();
        if (!EndsWith(rel, suffix)) continue;
        out.push_back(rel.substr(0, rel.size() - suffix.size()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Resources::RegisteredSuffixes() const {
    std::vector<std::string> out;
    for (const auto& [t, k] : kinds_) out.push_back(k.suffix);
    // Record types get their kind on their first typed Load, so this suffix may be absent from
    // kinds_ or there several times. Sorting brings equal suffixes together, which unique needs to
    // remove them.
    out.push_back(".asset.json");
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Resources::LoadAny(const std::string& pathWithSuffix) {
    std::filesystem::path file = FileFor(pathWithSuffix);
    // Record types share this suffix, so it can't tell which C++ type to load; the name inside the
    // file decides. The document is parsed here just for that name.
    if (EndsWith(pathWithSuffix, ".asset.json")) {
        std::shared_ptr<const void> keep;
        JsonView j = ParseJsonFile(*this, file, keep);
        // The kind is named under "record"; files without one name it under "type".
        JsonView type = j.Get("record");
        if (!type.Valid()) type = j.Get("type");
        if (!type.IsString())
            throw AssetError(DisplayName(file) + ": a settings record needs a \"record\" (or \"type\") text");
        auto it = RecordTypes().find(std::string(type.String()));
        if (it == RecordTypes().end())
            throw AssetError(DisplayName(file) + ": unknown settings record type '" +
                             std::string(type.String()) + "'");
        // 11 is the length of ".asset.json": "Data/Wave.asset.json" has 20 characters and leaves
        // the 9 of "Data/Wave".
        it->second(*this, pathWithSuffix.substr(0, pathWithSuffix.size() - 11));
        return;
    }
    // The longest registered suffix that matches decides the kind.
    const std::pair<const std::type_index, Kind>* best = nullptr;
    for (const auto& entry : kinds_) {
        if (EndsWith(pathWithSuffix, entry.second.suffix) &&
            (!best || entry.second.suffix.size() > best->second.suffix.size()))
            best = &entry;
    }
    if (!best) throw AssetError(DisplayName(file) + ": no loader for this kind of file");
    std::string path = pathWithSuffix.substr(0, pathWithSuffix.size() - best->second.suffix.size());
    (void)LoadErased(best->first, path);
}

namespace {

// The game keeps its numbers in floats: a number a float cannot hold would become
// infinity (or NaN downstream), so it is a load error naming where it stands.
void CheckNumbers(const nlohmann::json& j, std::string& where, const std::string& file) {
    // Integers need no test: the parser holds them in 64 bits, at most about 1.8e19, and turns
    // longer ones into floating-point numbers.
    if (j.is_number_float()) {
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
            throw AssetError(file + ": " + (where.empty() ? std::string("the root") : where) +
                             ": the number " + j.dump() +
                             " is beyond the range of numbers here (at most about 3.4e38)");
        }
        return;
    }
    // One string serves the whole walk: a step is appended, the child visited, and the string cut
    // back to this mark for the next sibling. In {"a": [1, 1e39]} it reads "a[1]" when the error
    // is thrown.
    const size_t mark = where.size();
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (!where.empty()) where += '.';
            where += key;
            CheckNumbers(value, where, file);
            where.resize(mark);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            where += '[' + std::to_string(i) + ']';
            CheckNumbers(j[i], where, file);
            where.resize(mark);
        }
    }
}

}  // namespace

// Far deeper than any file of the game nests (a character's bones, about 20), and shallow
// enough that every walk over a document (number checks, templates in templates) stays
// clear of the end of the stack.
constexpr int MAX_JSON_DEPTH = 256;
// A type of its own, unrelated to the JSON library's exceptions, so that exceeding the depth gets
// its own message.
struct TooDeep {};

JsonView ParseJsonFile(Resources& r, const std::filesystem::path& file, std::shared_ptr<const void>& keep) {
    std::string text = r.ReadFile(file);
    auto doc = std::make_shared<nlohmann::json>();
    try {
        // The outermost object or array is reported at depth 0, so 256 nested levels (0 to 255)
        // pass and the next one throws during parsing, before the document is walked recursively.
        auto depthCheck = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                depth >= MAX_JSON_DEPTH)
                throw TooDeep{};
            // Returning false would make the parser discard the value.
            return true;
        };
        *doc = nlohmann::json::parse(text, depthCheck, true, /*ignore_comments=*/true);
    } catch (const TooDeep&) {
        throw AssetError(r.DisplayName(file) + ": invalid JSON: arrays and objects nest more than " +
                         std::to_string(MAX_JSON_DEPTH) + " deep");
    } catch (const nlohmann::json::exception& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line L, column C: ..."
        // or, for a number no double holds, "[json.exception.out_of_range.406] number overflow ...".
        // Such a number is named with its line and where it stands in the document.
        if (const JsonFailure at = LocateJsonFailure(text, true); !at.overflowingNumber.empty())
            throw AssetError(r.DisplayName(file) + ":" + std::to_string(at.line) + ": " +
                             (at.path.empty() ? std::string("the root") : at.path) + ": the number " +
                             at.overflowingNumber +
                             " is beyond the range of numbers here (at most about 3.4e38)");
        std::string what = e.what();
        auto pos = what.find("] ");
        throw AssetError(r.DisplayName(file) +
                         ": invalid JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2)));
    }
    std::string where;
    // Catches what a double holds but a float does not, such as 1e39; a number like 1e400 already
    // fails in the parser above.
    CheckNumbers(*doc, where, r.DisplayName(file));
    // The view returned is built on a bare pointer, so the caller must hold keep as long as it
    // uses the view. When an error is thrown, keep is left unchanged.
    keep = doc;
    return JsonView(doc.get());
}

JsonDocument::JsonDocument(Resources& r, const std::filesystem::path& file, std::string_view notAnObject) {
    // The context is filled in before the root is tested, so that Fail can name the file; the
    // store in it is what lets Res fields load their resources.
    ctx.file = r.DisplayName(file);
    ctx.resources = &r;
    root = ParseJsonFile(r, file, keep_);
    if (!root.IsObject()) ctx.Fail(notAnObject);
}

}  // namespace engine
