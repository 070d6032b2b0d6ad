#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The checking builds' judge: a running figure that drifted from its recount, or a step that
// cannot fail and failed, stops the game at once, named.
//
// A figure kept current beside the facts it follows is a second copy of them: the checking builds
// (the sanitized ones and the fuzz targets, which CMake gives CITY_CHECK_FIGURES) recount every
// such figure from scratch after every action and stop the game at the first that drifted. The
// city checks its totals this way, and the history the states it leads back to. Elsewhere the
// checks are compiled but never called, so a release build pays nothing for them.
#ifdef CITY_CHECK_FIGURES
inline constexpr bool CHECKS_FIGURES = true;
#else
inline constexpr bool CHECKS_FIGURES = false;
#endif

// A running figure that differs from its recount: which figure, as kept and as recounted.
struct FigureDrift {
  std::string figure;
  std::int64_t kept;
  std::int64_t recounted;
};

namespace FigureCheck {

// One line that names the action after which the figure drifted, the figure and both values.
std::string describe(std::string_view action, const FigureDrift& drift);
// Writes that line to standard error and ends the program at once (abort), so that a fuzzer
// keeps the input and a test fails where the figure drifted.
[[noreturn]] void fail(std::string_view action, const FigureDrift& drift);
// A step that cannot fail, which failed: the city refused what the state it stands in allows
// (the demolition that takes back a build, say). In the checking builds, writes a line naming
// the step to standard error and ends the program at once, as fail() does; elsewhere it only
// returns, and the caller counts nothing as done.
void refused(std::string_view step);

}  // namespace FigureCheck
