/*
 * Writes JSON templates and other resource files into temporary folders, loads them through a
 * resource store and checks what comes out. Loaded templates are instantiated into a test scene,
 * where fields, transforms and references are compared with the text that was written. Other tests
 * clone a live tree, feed in broken files and symbolic links, and load plain records and a text
 * kind registered at run time. Component types must be registered before a template that names
 * them is loaded. Stores share what they have loaded, so the tests that load one path with
 * changing content make a new store for each case.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/assets/ResourceFields.h"
#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

using testing_support::TempDir;
using testing_support::TestGame;

namespace {

// The gap between the values is deliberate for the checks: a loader that took a name's position in
// the list as its value would give 1 for Angry and not 3.
enum class Mood { Calm = 0, Angry = 3 };

// Both defaults differ from zero, so a field left out of the JSON can be told from one that was
// cleared.
struct Stats {
    int hp = 10;
    float speed = 1.0f;
    static void Reflect(engine::Fields<Stats>& f) { f.Add("hp", &Stats::hp).Add("speed", &Stats::speed); }
};

// Carries one field of each kind the templates are tested with: number, enumeration, colour,
// vector, list, nested record, list of records, references into the scene and a reference to a
// resource.
class Linker : public engine::Component {
public:
    float speed = 1.0f;
    Mood mood = Mood::Calm;
    engine::Color tint;
    engine::Vec3 offset{0.0f};
    std::vector<int> numbers;
    Stats stats;
    std::vector<Stats> levels;
    // In JSON a Ref is written as "@path" from the template's root, with "@" alone for the root
    // itself.
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::SceneNode> hand;
    engine::Ref<engine::Component> peer;
    std::vector<engine::Ref<engine::SceneObject>> many;
    // Written as "res:path" without the file ending; the field's type decides which kind of
    // resource is loaded.
    engine::Res<engine::Template> spawn;
    static void Reflect(engine::Fields<Linker>& f) {
        // These texts are the JSON keys and also the second half of an override such as
        // "Linker.speed". A key that is not listed is refused as an unknown field.
        f.Add("speed", &Linker::speed)
            .Add("mood", &Linker::mood)
            .Add("tint", &Linker::tint)
            .Add("offset", &Linker::offset)
            .Add("numbers", &Linker::numbers)
            .Add("stats", &Linker::stats)
            .Add("levels", &Linker::levels)
            .Add("target", &Linker::target)
            .Add("hand", &Linker::hand)
            .Add("peer", &Linker::peer)
            .Add("many", &Linker::many)
            .Add("spawn", &Linker::spawn);
    }
};

}  // namespace

// Gives the texts JSON may use for the enumeration; an unknown one is answered with this list in
// the same order.
ORB_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Angry", Mood::Angry});

class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        // Templates name their components by this text, so the registration has to come before the
        // first load.
        engine::Types().Register<Linker>("Linker");
        coretest::RegisterProbe();
    }
    // Must stay above `res`, whose initialiser takes the folder's path.
    TempDir dir{"orbcast-assets"};
    engine::Resources res{dir.Path()};
    void Write(const std::string& path, const std::string& text) { dir.Write(path, text); }
};

TEST_F(Templates, FieldsOfEveryKindLoadAndInternalReferencesRewireToEachCopy) {
    Write("Prefabs/Coin.prefab.json",
          R"({"name": "Coin", "tag": "Coin", "components": [{"type": "Probe", "label": "coin"}]})");
    // The records are left incomplete on purpose: `stats` sets only hp, and the two entries of
    // `levels` set one different field each, so defaults must fill the rest.
    Write("Prefabs/Hero.prefab.json", R"({
      "name": "Hero", "position": [1, 2, 0], "rotation": [0, 90, 0], "scale": 2,
      "components": [{"type": "Linker", "speed": 2.5, "mood": "Angry", "tint": "#FF000080",
                      "offset": [1, 2, 3], "numbers": [4, 5], "stats": {"hp": 7},
                      "levels": [{"speed": 3}, {"hp": 1}],
                      "target": "@Body", "hand": "@Body/Hand", "peer": "@Body/Hand", "many": ["@", "@Body"],
                      "spawn": "res:Prefabs/Coin"}],
      "children": [{"name": "Body", "children": [{"name": "Hand", "components": [{"type": "Probe", "label": "hand"}]}]}]
    })");
    auto tpl = res.Load<engine::Template>("Prefabs/Hero");
    EXPECT_EQ(res.Load<engine::Template>("Prefabs/Hero").Get(), tpl.Get()) << "loaded once, then shared";

    TestGame g;
    auto& a = g.Scene().Instantiate(*tpl);
    // Position and rotation are given here and replace the template's own, while `a` above keeps
    // them.
    auto& b = g.Scene().Instantiate(*tpl, {5, 0, 0}, engine::QuatIdentity());
    for (auto* o : {&a, &b}) {
        auto* l = o->GetComponent<Linker>();
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->speed, 2.5f);
        EXPECT_EQ(l->mood, Mood::Angry);
        // The last two hex digits of the colour are its alpha: 0x80 is 128, about 0.502 of 255.
        EXPECT_NEAR(l->tint.a, 128.0f / 255.0f, 1e-6);
        EXPECT_EQ(l->offset, engine::Vec3(1, 2, 3));
        EXPECT_EQ(l->numbers, (std::vector<int>{4, 5}));
        EXPECT_EQ(l->stats.hp, 7);
        EXPECT_FLOAT_EQ(l->stats.speed, 1.0f) << "unset record fields keep their defaults";
        ASSERT_EQ(l->levels.size(), 2u);
        EXPECT_FLOAT_EQ(l->levels[0].speed, 3.0f);
        EXPECT_EQ(l->target.Get(), o->Find("Body")) << "references point into their own copy";
        EXPECT_EQ(l->hand.Get(), &o->Find("Body/Hand")->Node());
        // The text "@Body/Hand" names an object, yet the field holds a component; what it yields
        // is the Probe on that object.
        EXPECT_EQ(l->peer.Get(), o->Find("Body/Hand")->GetComponent<coretest::Probe>());
        ASSERT_EQ(l->many.size(), 2u);
        EXPECT_EQ(l->many[0].Get(), o);
        EXPECT_EQ(l->spawn.Path(), "Prefabs/Coin");
        // Going through the reference reaches the loaded Coin template itself, not an object in
        // the scene.
        EXPECT_EQ(l->spawn->Root().Tag(), "Coin");
    }
    EXPECT_EQ(a.Node().LocalPosition(), engine::Vec3(1, 2, 0))
        << "without a position the template's own is kept";
    EXPECT_EQ(b.Node().Position(), engine::Vec3(5, 0, 0));
    EXPECT_NEAR(a.Node().Forward().x, 1.0f, 1e-5) << "yaw +90 faces +X";
    EXPECT_EQ(a.Node().LocalScale(), engine::Vec3(2.0f));
}

TEST_F(Templates, NestedInstancesTakeOverridesAndInstantiateUnderAParentInWorldSpace) {
    Write("Prefabs/Coin.prefab.json",
          R"({"name": "Coin", "components": [{"type": "Linker", "speed": 1, "target": "@Shine"}],
                                        "children": [{"name": "Shine", "active": false}]})");
    // The first child takes the nested template with only a new position. The second also changes
    // its name, overrides one component field and adds a child next to those the template brings.
    Write("Levels/L1.prefab.json", R"({"name": "L1", "children": [
        {"template": "res:Prefabs/Coin", "position": [2, 1, 0]},
        {"template": "res:Prefabs/Coin", "name": "Fast", "position": [3, 1, 0], "overrides": {"Linker.speed": 2.0},
         "children": [{"name": "Extra"}]}
    ]})");
    auto level = res.Load<engine::Template>("Levels/L1");
    TestGame g;
    auto& parent = g.Scene().CreateObject("World");
    // The parent is moved away from the origin so that world and local positions differ and a
    // mix-up shows.
    parent.Node().SetPosition({10, 0, 0});
    // The position is meant in world space: (10, 0, 0) under a parent at (10, 0, 0) leaves a local
    // position of zero.
    auto& l1 = g.Scene().Instantiate(*level, {10, 0, 0}, engine::QuatIdentity(), &parent);
    EXPECT_EQ(l1.Node().LocalPosition(), engine::Vec3(0)) << "world position under a parent becomes local";
    ASSERT_EQ(l1.Node().ChildCount(), 2);
    auto& first = l1.Node().Child(0)->Object();
    auto& fast = l1.Node().Child(1)->Object();
    EXPECT_EQ(first.Name(), "Coin");
    EXPECT_EQ(fast.Name(), "Fast");
    EXPECT_FLOAT_EQ(first.GetComponent<Linker>()->speed, 1.0f);
    EXPECT_FLOAT_EQ(fast.GetComponent<Linker>()->speed, 2.0f);
    // The reference written in the Coin file is resolved from the nested instance's own root, not
    // from the root of the level.
    EXPECT_EQ(fast.GetComponent<Linker>()->target.Get(), fast.Find("Shine"));
    EXPECT_FALSE(fast.Find("Shine")->ActiveSelf());
    EXPECT_NE(fast.Find("Extra"), nullptr);
    // L1 stands at (10, 0, 0) and the instance lies at (3, 1, 0) inside it.
    EXPECT_EQ(fast.Node().Position(), engine::Vec3(13, 1, 0));
}

// A live object copied as it stands now: changed values, the local layout and the
// references inside the tree go with it; references outside it still point out.
TEST_F(Templates, ALiveTreeClonesWithItsCurrentValuesAndRewiredReferences) {
    Write("Prefabs/Hero.prefab.json",
          R"({"name": "Hero", "components": [{"type": "Linker", "target": "@Body", "hand": "@Body/Hand"}],
      "children": [{"name": "Body", "tag": "Body", "children": [{"name": "Hand", "active": false, "components": [{"type": "Probe"}]}]}]})");
    TestGame g;
    auto& outside = g.Scene().CreateObject("Outside");
    auto& menu = g.Scene().CreateObject("Menu");
    auto& live = g.Scene().Instantiate(*res.Load<engine::Template>("Prefabs/Hero"), &menu);
    // These values are set after instantiation and stand nowhere in the file, so a copy made from
    // the template would lack them.
    live.Node().SetLocalPosition({3, 4, 0});
    live.Node().SetLocalScale(engine::Vec3(0.5f));
    auto& linker = *live.GetComponent<Linker>();
    linker.speed = 7.0f;
    // Set by code, unlike `target` and `hand` which came from the file; both sorts must be rewired
    // to the copy.
    linker.peer = live.Find("Body/Hand")->GetComponent<coretest::Probe>();
    // Points at an object beside the tree. It has no counterpart in the copy, so the copy has to
    // keep the same target.
    linker.many = {engine::Ref<engine::SceneObject>(outside)};

    auto& root = g.Scene().CreateObject("Root");
    // Clone keeps the local layout under its new parent, whereas Instantiate with a position takes
    // that position as a world one.
    auto& copy = g.Scene().Clone(live, &root);
    EXPECT_EQ(copy.Node().Parent(), &root.Node());
    EXPECT_EQ(copy.Node().LocalPosition(), engine::Vec3(3, 4, 0)) << "local layout kept";
    EXPECT_EQ(copy.Node().LocalScale(), engine::Vec3(0.5f));
    auto& c = *copy.GetComponent<Linker>();
    EXPECT_FLOAT_EQ(c.speed, 7.0f) << "the value it has now, not the template's";
    EXPECT_EQ(c.target.Get(), copy.Find("Body"));
    EXPECT_EQ(c.hand.Get(), &copy.Find("Body/Hand")->Node());
    EXPECT_EQ(c.peer.Get(), copy.Find("Body/Hand")->GetComponent<coretest::Probe>());
    ASSERT_EQ(c.many.size(), 1u);
    EXPECT_EQ(c.many[0].Get(), &outside) << "a reference out of the tree is kept";
    EXPECT_EQ(copy.Find("Body")->Tag(), "Body");
    EXPECT_FALSE(copy.Find("Body/Hand")->ActiveSelf());
    EXPECT_EQ(linker.target.Get(), live.Find("Body")) << "the original is untouched";

    // If a reference in the copy still led into the original, it would be lost with it. After this
    // `linker` must not be used.
    g.Scene().Destroy(live);
    g.Step(1);
    EXPECT_FALSE(copy.Destroyed()) << "the copy lives on its own";
    EXPECT_EQ(c.target.Get(), copy.Find("Body"));
}

TEST_F(Templates, BrokenFilesFailWithFileAndJsonPath) {
    // Kept in a named string because the last case stores only the pointer from c_str(), which has
    // to stay valid through the loop.
    const std::string deepNesting =
        "{\"children\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // Each message is a fragment that must occur in the error text, and indices in it count from
    // zero. The whole-number cases would pass unnoticed if the value were cut to 32 bits:
    // 4294967297 is 2^32 + 1 and would become 1, and 18446744073709551615 is 2^64 - 1 and would
    // become -1. A float ends near 3.4e38, so 1e39 and -3.5e38 are too large for it, while 1e400
    // is too large even for a double.
    const Case cases[] = {
        {"unknown field", R"({"children": [{}, {}, {"components": [{"type": "Linker", "spead": 1}]}]})",
         "assets/Prefabs/X.prefab.json: children[2].components[0]: unknown field 'spead' of Linker"},
        {"unknown type", R"({"components": [{"type": "Nope"}]})",
         "assets/Prefabs/X.prefab.json: components[0]: unknown component type 'Nope'"},
        {"wrong value", R"({"components": [{"type": "Linker", "speed": "fast"}]})",
         "components[0].speed: expected a number, found a text"},
        {"bad enum", R"({"components": [{"type": "Linker", "mood": "Sad"}]})",
         "components[0].mood: unknown value 'Sad' (one of: Calm, Angry)"},
        {"bad vector", R"({"position": [1, 2]})", "position: expected an array of 3 numbers"},
        {"dangling reference", R"({"components": [{"type": "Linker", "target": "@Nowhere"}]})",
         "components[0].target: no object at '@Nowhere' in this template"},
        {"missing nested template", R"({"children": [{"template": "res:Prefabs/Missing"}]})",
         "assets/Prefabs/X.prefab.json: children[0].template: resource not found: "
         "Prefabs/Missing.prefab.json"},
        {"missing referenced resource",
         R"({"components": [{"type": "Linker", "spawn": "res:Prefabs/Gone"}]})",
         "assets/Prefabs/X.prefab.json: components[0].spawn: resource not found: Prefabs/Gone.prefab.json"},
        {"unknown node key", R"({"nmae": "X"})", "unknown key 'nmae' of a node"},
        {"invalid json", "{\"name\": \n  \"X\",,}",
         "assets/Prefabs/X.prefab.json: invalid JSON: parse error at line 2"},
        {"includes itself", R"({"children": [{"template": "res:Prefabs/X"}]})", "includes itself"},
        // Numbers the game's floats and whole numbers cannot hold.
        {"float beyond range", R"({"children": [{"position": [0, 1e39, 0]}]})",
         "assets/Prefabs/X.prefab.json: children[0].position[1]: the number 1e+39 is beyond the range"},
        {"float field beyond range", R"({"components": [{"type": "Linker", "speed": -3.5e38}]})",
         "components[0].speed: the number -3.5e+38 is beyond the range"},
        {"number no double holds", "{\"name\": \"X\",\n \"children\": [{}, {\"position\": [0, 1e400, 0]}]}",
         "assets/Prefabs/X.prefab.json:2: children[1].position[1]: the number 1e400 is beyond the range"},
        {"whole number beyond 32 bits", R"({"components": [{"type": "Linker", "numbers": [1, 4294967297]}]})",
         "components[0].numbers[1]: the whole number is beyond this field's range (-2147483648 to "
         "2147483647)"},
        {"whole number beyond 64 bits",
         R"({"components": [{"type": "Linker", "numbers": [18446744073709551615]}]})",
         "components[0].numbers[0]: the whole number is beyond this field's range"},
        {"large whole number written as a float",
         R"({"components": [{"type": "Linker", "numbers": [1e30]}]})",
         "components[0].numbers[0]: the whole number is beyond this field's range"},
        // Found by fuzzing: an enumeration given as a number no 64 bits hold.
        {"enum number beyond its range", R"({"components": [{"type": "Linker", "mood": 1e30}]})",
         "components[0].mood: the number is beyond this enumeration's range"},
        // Found by fuzzing: walking a document nested this deep ran off the stack.
        {"nested too deep", deepNesting.c_str(),
         "assets/Prefabs/X.prefab.json: invalid JSON: arrays and objects nest more than 256 deep"},
    };
    // The store's folder is named like the real one, so messages read "assets/...".
    TempDir root{"orbcast-broken"};
    std::filesystem::create_directories(root.Path() / "assets");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, which is also what lets the "includes itself" case
        // name it as Prefabs/X.
        root.Write("assets/Prefabs/X.prefab.json", c.text);
        // A new store for each case keeps the count below free of anything an earlier case loaded.
        engine::Resources store(root.Path() / "assets");
        try {
            (void)store.Load<engine::Template>("Prefabs/X");
            ADD_FAILURE() << "loaded without an error";
        } catch (const std::exception& e) {
            // The handler takes any standard exception, so it is the text and not the type that
            // decides here.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Holds for the cases with nested or referenced resources too: a failure further down must
        // leave neither the outer template nor the inner one behind.
        EXPECT_EQ(store.CachedCount(), 0u) << "nothing half-loaded stays in the cache";
    }
}

// A file of the resource folder is read where its links lead, and only there: a link
// out of the folder (on the file or on a folder above it) is refused, naming the file.
TEST(TemplateLinks, ALinkOutOfTheResourceFolderIsRefused) {
    namespace fs = std::filesystem;
    // Holds the store's folder and a sibling beside it, so that a link can lead out of the store
    // to a file that does exist.
    TempDir root{"orbcast-links"};
    fs::create_directories(root.Path() / "assets/Prefabs/Kept");
    fs::create_directories(root.Path() / "outside");
    const std::string good = R"({"name": "Linked"})";
    root.Write("outside/X.prefab.json", good);
    // The target for the link that stays inside; it has the same content as the outside file, so
    // one name check serves all cases.
    root.Write("assets/Prefabs/Kept/Real.prefab.json", good);
    struct Case {
        const char* name;
        const char* link;    // made under assets/
        const char* target;  // what it points at
        const char* path;    // the resource loaded
        bool refused;
    };
    // A relative target counts from the folder that holds the link. From assets/Prefabs,
    // "../../outside" goes up past assets to the sibling folder, and "Kept/Real.prefab.json" stays
    // below Prefabs.
    const Case cases[] = {
        {"a file linked out", "Prefabs/Out.prefab.json", "../../outside/X.prefab.json", "Prefabs/Out", true},
        {"a folder linked out", "Prefabs/Away", "../../outside", "Prefabs/Away/X", true},
        {"a file linked inside", "Prefabs/In.prefab.json", "Kept/Real.prefab.json", "Prefabs/In", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.target, root.Path() / "assets" / c.link);
        engine::Resources store(root.Path() / "assets");
        try {
            // A refused case is expected to throw in this line, so the check after it is reached
            // only when the load succeeded.
            EXPECT_EQ(store.Load<engine::Template>(c.path)->Root().Name(), "Linked");
            EXPECT_FALSE(c.refused) << "read through a link out of the folder";
        } catch (const std::exception& e) {
            EXPECT_TRUE(c.refused) << e.what();
            const std::string what = e.what();
            // The message must give the path that was asked for, through the link, and not the
            // place the link leads to.
            EXPECT_NE(what.find(std::string("assets/") + c.path), std::string::npos) << what;
            EXPECT_NE(what.find("outside the resource folder"), std::string::npos) << what;
        }
    }
}

TEST_F(Templates, MissingResourceIsTheNotFoundErrorAndFoldersListInNameOrder) {
    EXPECT_THROW((void)res.Load<engine::Template>("Prefabs/Nothing"), engine::ResourceNotFound);
    // Written as b before a, so the order of creation cannot pass for the order of names.
    Write("Canvas/Flags/b.txt", "b");
    Write("Canvas/Flags/a.txt", "a");
    Write("Canvas/Flags/c.png", "");
    // The listing drops the ending but keeps the folder, so an entry can be handed straight to
    // Load, as the next check does with b. The .png file is left out by its ending.
    EXPECT_EQ(res.List("Canvas/Flags", ".txt"),
              (std::vector<std::string>{"Canvas/Flags/a", "Canvas/Flags/b"}));
    EXPECT_EQ(res.Load<engine::TextAsset>("Canvas/Flags/b")->text, "b");
}

namespace {
// A plain struct and not a component. It is not registered by the test; Reflect and the "type"
// text in the file are what the load goes by.
struct Tuning {
    float gravity = 9.81f;
    std::string title;
    static void Reflect(engine::Fields<Tuning>& f) {
        f.Add("gravity", &Tuning::gravity).Add("title", &Tuning::title);
    }
};
}  // namespace

TEST_F(Templates, SettingsRecordsLoadIntoPlainStructs) {
    Write("Settings/Tuning.asset.json", R"({"type": "Tuning", "title": "Arena"})");
    // Only the title is in the file, so gravity must come through with its default of 9.81.
    auto t = res.Load<Tuning>("Settings/Tuning");
    EXPECT_EQ(t->title, "Arena");
    EXPECT_FLOAT_EQ(t->gravity, 9.81f);
    // The key lacks an i. It must fail the load, because skipping it would leave the default in
    // place without a word.
    Write("Settings/Bad.asset.json", R"({"type": "Tuning", "gravty": 1})");
    EXPECT_THROW((void)res.Load<Tuning>("Settings/Bad"), engine::AssetError);
}

namespace {
struct Shout {
    std::string text;
};
}  // namespace

TEST_F(Templates, KindsRegisteredAtStartUpAreKnownToEveryStore) {
    // Registers for the whole process, not for one store. The fixture's `res` was made before this
    // line, so the check uses a new store.
    engine::RegisterResourceKind<Shout>(
        ".shout", [](engine::Resources& r, const std::string&, const std::filesystem::path& f) {
            auto s = std::make_shared<Shout>();
            // The added mark proves that the text came through this loader and not through a plain
            // read of the file.
            s->text = r.ReadFile(f) + "!";
            return s;
        });
    Write("Words/hello.shout", "hello");
    engine::Resources fresh(dir.Path());
    EXPECT_EQ(fresh.Load<Shout>("Words/hello")->text, "hello!");
    // LoadAny is given the path with its ending and finds the loader by it, while Load gets the
    // ending from the type.
    EXPECT_NO_THROW(fresh.LoadAny("Words/hello.shout"));
    EXPECT_THROW(fresh.LoadAny("Words/hello.unknown"), engine::AssetError);
}
