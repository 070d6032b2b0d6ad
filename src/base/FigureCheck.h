#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace FigureCheck
