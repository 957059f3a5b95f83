#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "support/TempDir.h"

namespace {

// A resource kind a service would add: a text file whose words are counted.
struct WordCount {
    int words = 0;
};

class WordCounter : public engine::Component {
public:
    engine::Res<WordCount> text;
    static void Reflect(engine::Fields<WordCounter>& f) { f.Add("text", &WordCounter::text); }
};

}  // namespace

// A kind registered once for the process is known to every store made afterwards:
// templates can reference it and the asset check (LoadAny) finds its loader.
TEST(StandardKinds, EveryNewStoreInstallsThem) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::Types().Register<WordCounter>("WordCounter");
        engine::RegisterStandardKind([](engine::Resources& r) {
            r.RegisterLoader<WordCount>(
                ".words", [](engine::Resources& res, const std::string&, const std::filesystem::path& f) {
                    auto w = std::make_shared<WordCount>();
                    bool inWord = false;
                    for (char c : res.ReadFile(f)) {
                        bool letter = c != ' ' && c != '\n';
                        if (letter && !inWord) ++w->words;
                        inWord = letter;
                    }
                    return w;
                });
        });
    }
    testing_support::TempDir dir{"orbcast-kinds"};
    dir.Write("Texts/Poem.words", "one two  three\nfour");
    dir.Write("Prefabs/Reader.prefab.json",
              R"({"name": "Reader", "components": [{"type": "WordCounter", "text": "res:Texts/Poem"}]})");
    for (int store = 0; store < 2; ++store) {
        engine::Resources r(dir.Path());
        EXPECT_EQ(r.Load<WordCount>("Texts/Poem")->words, 4);
        EXPECT_NO_THROW(r.LoadAny("Texts/Poem.words"));
        engine::Scene scene;
        auto& reader = scene.Instantiate(*r.Load<engine::Template>("Prefabs/Reader"));
        EXPECT_EQ(reader.GetComponent<WordCounter>()->text->words, 4);
    }
}
