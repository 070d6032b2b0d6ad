#pragma once

#include <string>
#include <vector>

#include "CityAdvisor.h"

// The advisor's line in the game's words: why the city has stopped growing, or why its budget
// lies idle, with the figures of the rule behind it, and the build that would help with what it
// brings. Several forms of the same line, the longest first, so that a front end shows the
// first that fits its room and keeps every word whole; nothing when there is nothing to say.
class AdvisorLine {
 public:
  static std::vector<std::string> forms(const CityAdvisor::Advice& advice);
};
