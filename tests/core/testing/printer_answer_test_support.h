#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/support/result.h"

namespace trolvin::testing {

// A decoder's refusal: the host's "Unerwartete Antwort" on the answer named
// by `answer` (its beginning), naming the faulty key in backticks.
template <typename T>
void expect_answer_fault(const Result<T>& decoded, std::string_view answer, std::string_view key) {
    ASSERT_FALSE(decoded.has_value());
    const std::string& error = decoded.error();
    EXPECT_TRUE(error.starts_with("Unerwartete Antwort von " + std::string(answer))) << error;
    EXPECT_NE(error.find("`" + std::string(key) + "`"), std::string::npos) << error;
}

}  // namespace trolvin::testing
