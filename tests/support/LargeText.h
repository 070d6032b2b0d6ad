#pragma once

#include <string>
#include <string_view>

// Compares two texts that may be too large to print: a save of a large city runs to hundreds of
// kilobytes, and GoogleTest's line diff of two such texts costs memory that grows with the
// product of their lengths (50,000 lines each took 23.8 GB). Equal texts give ""; others give
// their sizes, the first byte where they differ with its line and column, and a few bytes around
// it from each, escaped so that the line shows what is there; the difference begins after "[".
std::string first_difference(std::string_view expected, std::string_view actual);

// In a test, for any text that may be long (a save, a file's content, a game's output), in
// place of EXPECT_EQ and ASSERT_EQ: a difference is told in one short line.
#define EXPECT_SAME_TEXT(actual, expected) EXPECT_EQ(first_difference((expected), (actual)), "")
#define ASSERT_SAME_TEXT(actual, expected) ASSERT_EQ(first_difference((expected), (actual)), "")
