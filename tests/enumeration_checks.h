#pragma once
// Checks shared by the engine's and the editor's enumeration tests.

#include "Trovalinth/Globals/enumeration.h"

#include <gtest/gtest.h>
#include <set>
#include <string_view>

namespace trovalinth::test {

// An enumeration has the number of cases its table gives, their names are unique, each case reads back
// from its name and from its raw value, and the case list is the declaration order.
template <Enumeration E> void expectConsistent(size_t expectedCount) {
    const auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), expectedCount);
    std::set<std::string_view> names;
    for (size_t i = 0; i < cases.size(); ++i) {
        const E c = cases[i];
        EXPECT_EQ(static_cast<size_t>(c), i);
        EXPECT_TRUE(names.insert(toString(c)).second) << toString(c);
        EXPECT_EQ(from<E>(toString(c)), c) << toString(c);
        EXPECT_EQ(fromRawValue<E>(rawValue(c)), c) << toString(c);
    }
}

} // namespace trovalinth::test
