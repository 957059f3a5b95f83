#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "support/TempDir.h"

namespace {
struct Shout {
    std::string text;
};
struct Whisper {
    std::string text;
};
}  // namespace

// A kind registered for the whole process is known to every store, including ones
// made before it was registered, both by type and by suffix alone (asset checks).
TEST(ResourceKinds, ProcessWideKindsReachEveryStore) {
    testing_support::TempDir dir{"orbcast-kinds"};
    dir.Write("Words/hello.shout.txt", "hello");
    dir.Write("Words/hello.whisper", "psst");
    engine::Resources early(dir.Path());
    engine::RegisterResourceKind<Shout>(
        ".shout.txt", [](engine::Resources& r, const std::string&, const std::filesystem::path& f) {
            auto s = std::make_shared<Shout>();
            for (char c : r.ReadFile(f)) s->text += char(std::toupper(static_cast<unsigned char>(c)));
            return s;
        });
    engine::Resources late(dir.Path());
    EXPECT_EQ(early.Load<Shout>("Words/hello")->text, "HELLO");
    EXPECT_EQ(late.Load<Shout>("Words/hello")->text, "HELLO");

    // The longest suffix decides: ".shout.txt" wins over the store's own ".txt".
    engine::Resources checker(dir.Path());
    EXPECT_NO_THROW(checker.LoadAny("Words/hello.shout.txt"));
    EXPECT_EQ(checker.Load<Shout>("Words/hello")->text, "HELLO");
    auto suffixes = checker.RegisteredSuffixes();
    EXPECT_NE(std::find(suffixes.begin(), suffixes.end(), ".shout.txt"), suffixes.end());

    // A store's own loader for a kind stays in force over the process-wide one.
    engine::RegisterResourceKind<Whisper>(
        ".whisper", [](engine::Resources&, const std::string&, const std::filesystem::path&) {
            return std::make_shared<Whisper>(Whisper{"global"});
        });
    engine::Resources own(dir.Path());
    own.RegisterLoader<Whisper>(".whisper",
                                [](engine::Resources&, const std::string&, const std::filesystem::path&) {
                                    return std::make_shared<Whisper>(Whisper{"own"});
                                });
    EXPECT_EQ(own.Load<Whisper>("Words/hello")->text, "own");
    EXPECT_EQ(late.Load<Whisper>("Words/hello")->text, "global");
}
