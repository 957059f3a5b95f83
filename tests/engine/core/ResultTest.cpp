#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace {

using engine::Error;
using engine::ErrorKind;
using engine::Result;

Result<std::unique_ptr<int>> Made(bool works) {
    if (!works) return Error(ErrorKind::NotFound, "no such thing: things/a");
    return std::make_unique<int>(7);
}

TEST(Result, HoldsAValueOrAnErrorWithItsKindAndText) {
    Result<std::unique_ptr<int>> made = Made(true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made.HasValue());
    std::unique_ptr<int> taken = std::move(made).Value();  // a value that can only move
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);

    const Result<std::unique_ptr<int>> failed = Made(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Kind(), ErrorKind::NotFound);
    EXPECT_EQ(failed.Text(), "no such thing: things/a");

    // Passed up with a lead that says where, the kind stays.
    const Result<void> passed = failed.Error().Prefixed("--replay: ");
    ASSERT_FALSE(passed);
    EXPECT_EQ(passed.Kind(), ErrorKind::NotFound);
    EXPECT_EQ(passed.Text(), "--replay: no such thing: things/a");
    EXPECT_TRUE(engine::Ok());

    // A result given a new outcome is that outcome alone.
    Result<int> number = Error(ErrorKind::Malformed, "--frames needs a whole number");
    number = 3;
    ASSERT_TRUE(number);
    EXPECT_EQ(number.Value(), 3);
    Result<void> done;
    done = Error(ErrorKind::IoError, "cannot write out.png");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.Text(), "cannot write out.png");
}

// Asking a failed result for its value, or a good one for its error, stops the program in
// every build, saying why, instead of reading what is not there.
TEST(ResultDeathTest, AskingForWhatIsNotThereStopsTheProgram) {
    const Result<std::unique_ptr<int>> failed = Made(false);
    EXPECT_DEATH((void)failed.Value(), "the value of a failed result was asked for: no such thing: things/a");
    const Result<std::unique_ptr<int>> made = Made(true);
    EXPECT_DEATH((void)made.Error(), "the error of a result that holds a value");
    const Result<void> done = engine::Ok();
    EXPECT_DEATH((void)done.Kind(), "the error of a result that succeeded");
}

}  // namespace
