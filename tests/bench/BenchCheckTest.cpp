// The benchmarks' own check: a run fails unless the RESULT lines it printed are exactly
// those it declares, and --quick reaches the benchmark, not Google Benchmark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/BenchUtil.h"

namespace {

// Drives bench::Run and bench::Result in-process with hand-built command lines, checking the name
// comparison, the handling of --quick and the number format. The declared names and the quick
// setting are reached through static or free functions, so constructing a Run sets state that
// later bench calls read. Each test therefore builds its Run before it prints or asks anything.
struct Case {
    const char* what;
    std::vector<const char*> printed;
    std::vector<std::string> problems;
};

TEST(BenchCheck, FailsUnlessThePrintedNamesAreTheDeclaredOnes) {
    const std::vector<Case> cases = {
        {"all printed", {"a_us", "b_count"}, {}},
        {"one left out", {"a_us"}, {"RESULT b_count is declared but was not printed"}},
        {"one not declared",
         {"a_us", "b_count", "c_ms"},
         {"RESULT c_ms was printed but is not declared"}},
        {"both ways", {"b_count", "typo_us"},
         {"RESULT a_us is declared but was not printed", "RESULT typo_us was printed but is not declared"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char name[] = "x_bench";
        char* argv[] = {name, nullptr};
        int argc = 1;
        // A new Run must start with no printed names: b_count left over from the first case would
        // hide its absence in the second.
        bench::Run run(argc, argv, {"a_us", "b_count"});
        testing::internal::CaptureStdout();
        for (const char* n : c.printed) bench::Result(n, 1.5, "us");
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        const int code = run.Finish();
        testing::internal::GetCapturedStderr();
        // The order counts too: missing names come before undeclared ones, as in the last case.
        EXPECT_EQ(bench::Run::Mismatches(), c.problems);
        EXPECT_EQ(code, c.problems.empty() ? 0 : 1);
    }
}

TEST(BenchCheck, QuickIsTakenOffTheCommandLineAndShortensGoogleBenchmarkRuns) {
    char name[] = "x_bench", quick[] = "--quick", other[] = "--seeds", value[] = "3";
    char* argv[] = {name, other, quick, value, nullptr};
    int argc = 4;
    bench::Run run(argc, argv, {});
    ASSERT_TRUE(bench::Quick());
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[1], "--seeds");
    EXPECT_STREQ(argv[2], "3");
    // One argument goes and one is added, so argc stays 4 and the null terminator keeps its slot.
    EXPECT_STREQ(argv[3], "--benchmark_min_time=0.001");
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_EQ(bench::Pick(100, 1), 1);

    char* plain[] = {name, other, value, nullptr};
    int plainCount = 3;
    // The first Run is still alive here, yet the newer one decides what Quick and Pick return.
    bench::Run full(plainCount, plain, {});
    EXPECT_FALSE(bench::Quick());
    EXPECT_EQ(plainCount, 3);
    EXPECT_EQ(bench::Pick(100, 1), 100);
}

TEST(BenchCheck, WholeNumbersPrintWhole) {
    char name[] = "x_bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    bench::Run run(argc, argv, {"tris", "ms"});
    testing::internal::CaptureStdout();
    bench::Result("tris", 136369, "count");
    bench::Result("ms", 0.0721432, "ms");
    // 136369 keeps all six digits, while 0.0721432 is cut to four significant ones.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "RESULT tris 136369 count\nRESULT ms 0.07214 ms\n");
    EXPECT_EQ(run.Finish(), 0);
}

}  // namespace
