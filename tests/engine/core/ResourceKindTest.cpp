#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "support/TempDir.h"

namespace {

struct Tune {
    std::string notes;
};

std::shared_ptr<Tune> LoadTune(engine::Resources& r, const std::string&, const std::filesystem::path& f) {
    auto t = std::make_shared<Tune>();
    t->notes = r.ReadFile(f);
    if (t->notes.empty()) throw engine::AssetError(r.DisplayName(f) + ": a tune needs notes");
    return t;
}

}  // namespace

// A kind registered once for the process reaches every store: ones made before the
// registration and ones made after, through typed loads, resource fields and LoadAny.
TEST(ResourceKinds, SharedKindsReachStoresMadeBeforeAndAfterRegistration) {
    testing_support::TempDir dir("orbcast-kinds");
    dir.Write("Music/Theme.tune", "C E G");
    dir.Write("Music/Empty.tune", "");
    engine::Resources before(dir.Path());
    engine::RegisterResourceKind<Tune>(".tune", LoadTune);
    engine::Resources after(dir.Path());

    for (engine::Resources* store : {&before, &after}) {
        EXPECT_EQ(store->Load<Tune>("Music/Theme")->notes, "C E G");
        EXPECT_TRUE(store->Exists<Tune>("Music/Theme"));
        EXPECT_NO_THROW(store->LoadAny("Music/Theme.tune"));
        EXPECT_THROW(store->LoadAny("Music/Empty.tune"), engine::AssetError);
        EXPECT_THROW((void)store->Load<Tune>("Music/Missing"), engine::ResourceNotFound);
        auto suffixes = store->RegisteredSuffixes();
        EXPECT_NE(std::find(suffixes.begin(), suffixes.end(), ".tune"), suffixes.end());
    }
}
