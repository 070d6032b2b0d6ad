/*
 * Writes a health building's texts: the short one shows the contribution as its neighbours leave
 * it, the long one adds the kind's rule below.
 */
#include "Health.h"

#include <sstream>

std::string Health::short_information(const KindFacts& facts) const {
  const auto& labels = std::get<FigureLabels>(facts.labels);
  std::ostringstream text;
  text << labels.header << '\n' << labels.figure << contribution(facts);
  return text.str();
}

std::string Health::long_information(const KindFacts& facts) const {
  return short_information(facts) + '\n' + std::string(facts.rule_text);
}
