#pragma once
// For gtest: ASSERT_TRUE(Succeeded(writer.Open(file))) fails showing the error's text.
#include <gtest/gtest.h>

#include "engine/core/Result.h"

namespace testing_support {

template <class T>
::testing::AssertionResult Succeeded(const engine::Result<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Text();
}

}  // namespace testing_support
