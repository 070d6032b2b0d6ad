#pragma once

#include <string>
#include <string_view>

// Compares two texts that may be too large to print: a save of a large city runs to hundreds of
// kilobytes, and a diff of two such texts costs far more memory than the test. Equal texts
// give ""; others give their sizes, the first byte where they differ, and a few bytes around
// it from each, escaped so that the line shows what is there; the difference begins after "[".
std::string first_difference(std::string_view expected, std::string_view actual);
// In a test: EXPECT_EQ(first_difference(expected, actual), "").
