// A resource kind that brings its own loader works with any store without set-up.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "support/TempDir.h"

namespace {
struct Greeting {
    std::string text;
    int loads = 0;
};
int g_loads = 0;
}  // namespace

template <>
struct engine::ResourceKind<Greeting> {
    static constexpr const char* suffix = ".greeting";
    static std::shared_ptr<Greeting> Load(Resources& r, const std::string&,
                                          const std::filesystem::path& file) {
        auto g = std::make_shared<Greeting>();
        g->text = r.ReadFile(file);
        g->loads = ++g_loads;
        return g;
    }
};

TEST(ResourceKind, SelfRegisteringKindLoadsOnceAndReportsMissingFiles) {
    testing_support::TempDir dir("orbcast-kind");
    std::ofstream(dir.Path() / "Hello.greeting") << "hi";
    engine::Resources store(dir.Path());
    auto a = store.Load<Greeting>("Hello");
    auto b = store.Load<Greeting>("Hello");
    EXPECT_EQ(a->text, "hi");
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(g_loads, 1);
    EXPECT_TRUE(store.Exists<Greeting>("Hello"));
    EXPECT_THROW(store.Load<Greeting>("Missing"), engine::ResourceNotFound);
    // A second store registers the kind again on its own.
    engine::Resources other(dir.Path());
    EXPECT_EQ(other.Load<Greeting>("Hello")->text, "hi");
}

// Resource paths come from outside (the command line, templates): none may reach a file
// beyond the store's folder, even one that exists there.
TEST(ResourceKind, PathsThatLeaveTheStoreAreRefused) {
    testing_support::TempDir dir("orbcast-kind");
    std::filesystem::create_directories(dir.Path() / "store" / "Sub");
    std::ofstream(dir.Path() / "Outside.greeting") << "outside";
    std::ofstream(dir.Path() / "store" / "Sub" / "In.greeting") << "in";
    engine::Resources store(dir.Path() / "store");
    const char* refused[] = {"../Outside", "Sub/../../Outside",   "/etc/passwd", "Sub/..",
                             "..",         "Sub\\..\\..\\Outside"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        try {
            (void)store.Load<Greeting>(path);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ResourceNotFound& e) {
            EXPECT_NE(std::string(e.what()).find("is refused"), std::string::npos) << e.what();
        }
        EXPECT_THROW((void)store.List(path, ".greeting"), engine::ResourceNotFound);
    }
    // Names that merely contain dots are ordinary.
    std::ofstream(dir.Path() / "store" / "Sub" / "..x.greeting") << "dots";
    EXPECT_EQ(store.Load<Greeting>("Sub/..x")->text, "dots");
    EXPECT_EQ(store.Load<Greeting>("Sub/In")->text, "in");
}
