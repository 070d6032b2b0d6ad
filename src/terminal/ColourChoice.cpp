/*
 * One overload reads the environment, the other judges the two values.
 */
#include "ColourChoice.h"

#include <cstdlib>
#include <string_view>

bool ColourChoice::wanted(const char* no_color, const char* term) {
  const bool colour_refused = no_color != nullptr && no_color[0] != '\0';
  // Only the exact name counts: TERM=dumb-color would still get colour.
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return !colour_refused && !dumb;
}

bool ColourChoice::wanted() {
  return wanted(std::getenv("NO_COLOR"), std::getenv("TERM"));
}
