// The layers hold: every #include of engine/ and game/ is one that the tables of
// docs/architecture.md allow (the engine's services, then the game's folders, the shared
// types and the shop screen's files). The tables are read from the document, so the
// rule and its description cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Root() {
    return fs::path(ORB_SOURCE_DIR);
}

// A file that cannot be opened gives an empty string, not an error; the test relies on this when
// it checks that the document is not empty.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits a table row at its bars, so "| `a` | b |" gives " `a` " and " b ", spaces kept.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) out.push_back(cell);
    // Whitespace after the closing bar, such as the \r of a CRLF file, would otherwise count as a
    // cell. A blank last column is dropped the same way when the row ends at its bar, so a row
    // that allows nothing still needs some text there to pass the size checks below.
    if (!out.empty() && out.back().find_first_not_of(" \t\r") == std::string::npos) out.pop_back();
    return out;
}

// Gives the text between each pair of backticks in document order, repeats included. The shared
// types depend on that order, since a bare name takes the folder of the path before it.
std::vector<std::string> Backticked(const std::string& text) {
    std::vector<std::string> out;
    static const std::regex tick("`([^`]+)`");
    for (std::sregex_iterator it(text.begin(), text.end(), tick), end; it != end; ++it)
        out.push_back((*it)[1]);
    return out;
}

// The rows of the table whose header row starts with `header`.
std::vector<std::vector<std::string>> Table(const std::string& doc, const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    // The newline ties the match to the start of a line, so the same words inside a sentence are
    // not taken for the table. A header that is not found gives no rows, which callers have to
    // notice themselves.
    const size_t at = doc.find("\n" + header);
    if (at == std::string::npos) return rows;
    std::stringstream in(doc.substr(at + 1));
    std::string line;
    std::getline(in, line);  // the header
    std::getline(in, line);  // |---|---|
    while (std::getline(in, line) && line.rfind("|", 0) == 0) rows.push_back(Cells(line));
    return rows;
}

struct Include {
    fs::path file;
    int line;
    std::string target;  // "engine/core/Ref.h"
};

std::vector<Include> IncludesUnder(const fs::path& folder) {
    std::vector<Include> out;
    // The raw string needs its own delimiter because the pattern contains )" and would end there
    // otherwise. Only quoted includes match; those in angle brackets are never judged.
    static const std::regex inc(R"re(^\s*#\s*include\s+"([^"]+)")re");
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, inc)) out.push_back({e.path(), n, m[1]});
        }
    }
    return out;
}

// "engine/physics/Rigidbody.h" -> {"engine", "physics"}; "game/GameTypes.h" -> {"game", ""}.
std::pair<std::string, std::string> LayerAndFolder(const std::string& path) {
    // Only the first folder below the layer counts: "engine/a/b/X.h" gives {"engine", "a"}. A path
    // without a slash gives two empty strings, which the test skips as no layer of its own.
    const size_t a = path.find('/');
    if (a == std::string::npos) return {"", ""};
    const size_t b = path.find('/', a + 1);
    return {path.substr(0, a), b == std::string::npos ? "" : path.substr(a + 1, b - a - 1)};
}

std::string Where(const Include& i) {
    return fs::relative(i.file, Root()).string() + ":" + std::to_string(i.line) + " includes \"" + i.target +
           "\"";
}

}  // namespace

// ASSERT stops the test where a table or paragraph cannot be used, since every later verdict would
// rest on it. EXPECT lets the walk go on, so one run lists all forbidden includes.
TEST(Layers, EveryIncludeFollowsTheTables) {
    const std::string doc = ReadAll(Root() / "docs" / "architecture.md");
    ASSERT_FALSE(doc.empty()) << "cannot read docs/architecture.md";

    // ---- the engine: core includes only itself; a service core and its row ----------------
    std::set<std::string> services;
    for (const auto& e : fs::directory_iterator(Root() / "engine"))
        if (e.is_directory()) services.insert(e.path().filename().string());
    std::map<std::string, std::set<std::string>> engineMay;
    for (const auto& row : Table(doc, "| service | includes (besides core) |")) {
        ASSERT_GE(row.size(), 2u);
        std::set<std::string> allowed{"core"};
        // The second cell is read as plain words, and only those that are names of engine folders
        // count. Ordinary prose can stand beside them, but a folder's name used there in passing
        // grants that folder.
        static const std::regex word("[a-z]+");
        for (std::sregex_iterator it(row[1].begin(), row[1].end(), word), end; it != end; ++it)
            if (services.contains(it->str())) allowed.insert(it->str());
        // One row may name several services in its first cell; each gets the same set.
        for (const std::string& s : Backticked(row[0])) engineMay[s] = allowed;
    }
    // Set after the rows are read, so no row of the table can widen what core may include.
    engineMay["core"] = {};
    for (const std::string& s : services)
        EXPECT_TRUE(engineMay.contains(s)) << "engine/" << s << " has no row in the engine's table";

    int checked = 0;
    for (const Include& i : IncludesUnder(Root() / "engine")) {
        const auto [layer, folder] = LayerAndFolder(i.target);
        if (layer != "engine" && layer != "game" && layer != "app")
            continue;  // a library's or a detail header
        ++checked;
        const std::string own = LayerAndFolder(fs::relative(i.file, Root()).string()).second;
        EXPECT_EQ(layer, "engine") << Where(i) << ": the engine never includes the game or the program";
        // An include of another layer has already been reported above, and a folder may always
        // include itself.
        if (layer != "engine" || folder == own) continue;
        // A folder without a row gets an empty set here, so each of its includes from another
        // engine folder fails, core among them.
        EXPECT_TRUE(engineMay[own].contains(folder))
            << Where(i) << ": engine/" << own << " may not include engine/" << folder;
    }

    // ---- the game: its folders, the shared types and the named files ------------------------
    std::set<std::string> folders;
    for (const auto& e : fs::directory_iterator(Root() / "game"))
        if (e.is_directory()) folders.insert(e.path().filename().string());

    // The shared types: the paragraph that names them, first as a path, then by name in
    // the same folder.
    std::set<std::string> shared;
    {
        const size_t from = doc.find("The plain types the whole game shares");
        ASSERT_NE(from, std::string::npos) << "docs/architecture.md does not name the shared types";
        const size_t to = doc.find("(shared types below)", from);
        ASSERT_NE(to, std::string::npos);
        std::string dir;
        for (const std::string& t : Backticked(doc.substr(from, to - from))) {
            // A path sets the folder for the bare names after it: `game/A.h` followed by `B.h`
            // gives game/A.h and game/B.h.
            if (t.find('/') != std::string::npos) dir = t.substr(0, t.rfind('/') + 1);
            shared.insert(t.find('/') != std::string::npos ? t : dir + t);
        }
        ASSERT_FALSE(shared.empty());
        // A shared type that was moved or deleted must leave the document too.
        for (const std::string& s : shared)
            EXPECT_TRUE(fs::exists(Root() / s)) << "shared type " << s << " is gone";
    }

    // A row is a folder ("core"), a file of a folder by its stem ("economy/ShopUIController")
    // or a file at the top by its stem ("GameTypes").
    struct Allowed {
        std::set<std::string> folders;
        bool sharedTypes = false;
    };
    std::map<std::string, Allowed> gameMay;
    const auto rows = Table(doc, "| game folder | may include (besides itself and the engine) |");
    ASSERT_FALSE(rows.empty()) << "docs/architecture.md has no table of what each game folder may include";
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 2u);
        Allowed a;
        if (row[1].find("every folder") != std::string::npos) a.folders = folders;
        for (const std::string& f : Backticked(row[1])) {
            EXPECT_TRUE(folders.contains(f)) << "the table names a game folder that does not exist: " << f;
            a.folders.insert(f);
        }
        // A row that allows all folders, by the phrase or by listing each one, gets the shared
        // types without naming them.
        a.sharedTypes = row[1].find("shared types") != std::string::npos || a.folders == folders;
        for (const std::string& key : Backticked(row[0])) gameMay[key] = a;
    }
    // Rows for single files do not stand in for the row of their folder.
    for (const std::string& f : folders) EXPECT_TRUE(gameMay.contains(f)) << "game/" << f << " has no row";

    for (const Include& i : IncludesUnder(Root() / "game")) {
        const auto [layer, folder] = LayerAndFolder(i.target);
        if (layer != "engine" && layer != "game" && layer != "app") continue;
        ++checked;
        EXPECT_NE(layer, "app") << Where(i) << ": the game never includes the program";
        if (layer != "game") continue;
        const fs::path rel = fs::relative(i.file, Root());
        const std::string own = LayerAndFolder(rel.string()).second;
        if (folder == own) continue;  // its own folder (or, at the top, the top)
        // The stem drops the extension, so one row covers both header and source:
        // game/economy/ShopUIController.cpp and its .h both look up "economy/ShopUIController". A
        // file at the top has no folder and is looked up as its stem alone.
        const std::string fileKey = own.empty() ? rel.stem().string() : own + "/" + rel.stem().string();
        // A file's own row replaces its folder's row and adds nothing to it, so it must list
        // everything that file needs. A top file without a row finds nothing under the empty
        // folder name, and the assertion below stops the test.
        const auto row = gameMay.contains(fileKey) ? gameMay.find(fileKey) : gameMay.find(own);
        ASSERT_NE(row, gameMay.end()) << Where(i) << ": the table has no row for game/" << fileKey;
        // Tested before the folder rule, so a shared header is judged by sharedTypes alone, even
        // where the row allows the folder it lies in. A header at the top of game/ that is not
        // shared has an empty folder name, which no row lists, so files in folders cannot include
        // it.
        if (shared.contains(i.target)) {
            EXPECT_TRUE(row->second.sharedTypes)
                << Where(i) << ": game/" << row->first << " may not include the shared types";
            continue;
        }
        EXPECT_TRUE(row->second.folders.contains(folder))
            << Where(i) << ": game/" << row->first << " may not include game/" << folder
            << " (see the table in docs/architecture.md)";
    }
    // With a wrong root or a pattern that matches nothing, the loops above would pass without
    // judging a single include; this floor makes that fail.
    EXPECT_GT(checked, 500) << "the walk found too few includes to be reading the sources";
}
