/*
 * Reports a broken self-check as one line on standard error and ends the program with abort():
 * fail() does so in any build, refused() only where CHECKS_FIGURES is true.
 */
#include "FigureCheck.h"

#include <cstdio>
#include <cstdlib>

std::string FigureCheck::describe(std::string_view action, const FigureDrift& drift) {
  return "a running figure drifted after " + std::string(action) + ": " + drift.figure +
         " is kept as " + std::to_string(drift.kept) + ", its recount gives " +
         std::to_string(drift.recounted);
}

void FigureCheck::fail(std::string_view action, const FigureDrift& drift) {
  const std::string line = "city: " + describe(action, drift) + '\n';
  std::fputs(line.c_str(), stderr);
  // abort() need not flush open streams, so the line goes out first.
  std::fflush(stderr);
  std::abort();
}

void FigureCheck::refused(std::string_view step) {
  if constexpr (CHECKS_FIGURES) {
    const std::string line =
        "city: a step that cannot fail was refused: " + std::string(step) + '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
  }
}
