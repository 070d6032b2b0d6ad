/*
 * Builds the two-line text shared by health buildings, asking the concrete building for its
 * contribution.
 */
#include "Health.h"

#include <sstream>

std::string Health::describe(const std::string& header,
                             const std::string& contribution_label) const {
  std::ostringstream text;
  text << header << '\n' << contribution_label << get_population_growth_rate_contribution();
  return text.str();
}
