#include "AdvisorLine.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "BuildGains.h"
#include "BuildingKind.h"
#include "CityView.h"
#include "KindFacts.h"

namespace {

using Reason = CityAdvisor::Reason;

// What a build gains, in the words of its measure: "+22 people" or "+940 revenue".
std::string gained(const BestCells::Best& help) {
  const bool revenue = BuildGains::measure_of(*help.kind) == BuildGains::Measure::REVENUE;
  return CityView::signed_figure(help.found->gain) + (revenue ? " revenue" : " people");
}

// "a Hospital at (3,4) brings +22 people next turn", or where the budget cannot pay for it yet,
// "... would bring +22 people next turn, for $500".
std::string help_in_full(const BestCells::Best& help) {
  std::string text =
      CityView::with_article(help.kind->name) + " at " + CityView::position_of(help.found->at);
  if (help.affordable) {
    return text + " brings " + gained(help) + " next turn";
  }
  return text + " would bring " + gained(help) + " next turn, for " +
         CityView::money(help.kind->price);
}

// "Hospital (3,4) +22 people", or with the price where the budget cannot pay for it yet.
std::string help_in_short(const BestCells::Best& help) {
  std::string text = std::string(help.kind->name) + " " + CityView::position_of(help.found->at) +
                     " " + gained(help);
  return help.affordable ? text : text + " for " + CityView::money(help.kind->price);
}

// "Hospital (3,4) +22", the figure alone, or with the price where the budget cannot pay yet.
std::string help_in_brief(const BestCells::Best& help) {
  std::string text = std::string(help.kind->name) + " " + CityView::position_of(help.found->at) +
                     " " + CityView::signed_figure(help.found->gain);
  return help.affordable ? text : text + " for " + CityView::money(help.kind->price);
}

std::string gold_mines() {
  return std::string(KindFacts::of(Building::GOLD_MINE).name) + "s";
}

std::string homes(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " home" : " homes");
}

}  // namespace

std::vector<std::string> AdvisorLine::forms(const CityAdvisor::Advice& advice) {
  // The reason in full, in short, and in the fewest words.
  std::string full;
  std::string brief;
  std::string least;
  switch (advice.reason) {
    case Reason::NONE:
      return {};
    case Reason::NO_HOME_BESIDE_HEALTH:
      full = "No growth: no home stands beside a health building";
      brief = "No growth: no home beside a health building";
      least = "No growth: no home by health";
      break;
    case Reason::GOLD_MINES_HOLD_BACK:
      full = "No growth: " + gold_mines() + " hold back " + homes(advice.homes);
      brief = "No growth: " + gold_mines() + " hold back homes";
      least = brief;
      break;
    case Reason::HOMES_FULL:
      full = advice.homes == 1
                 ? std::string("No growth: the home beside a health building is full")
                 : "No growth: the " + homes(advice.homes) + " beside health buildings are full";
      brief = "No growth: homes full";
      least = brief;
      break;
    case Reason::RATE_USED_UP:
      full = "No growth: " + std::to_string(advice.population) +
             " inhabitants use up the growth rate, " + std::to_string(advice.health) + " - " +
             std::to_string(advice.population) + " = " + std::to_string(advice.growth_rate);
      brief = "No growth: rate " + std::to_string(advice.growth_rate) + " used up by " +
              std::to_string(advice.population) + " people";
      least = "No growth: rate " + std::to_string(advice.growth_rate) + " used up";
      break;
    case Reason::IDLE_BUDGET:
      full = "The budget grew " + CityView::money(advice.budget_gain) + " in " +
             std::to_string(advice.idle_turns) + " turns with nothing built";
      brief = "Budget idle " + std::to_string(advice.idle_turns) + " turns";
      least = brief;
      break;
  }
  std::vector<std::string> forms;
  if (!advice.help) {
    // No single build helps: the rule says what would.
    if (advice.reason == Reason::NO_HOME_BESIDE_HEALTH) {
      forms.push_back(full + "; build a home beside " + CityView::any_kind_of(Building::HEALTH));
    }
    forms.insert(forms.end(), {full, brief, least});
  } else {
    forms = {full + "; " + help_in_full(*advice.help), brief + "; " + help_in_short(*advice.help),
             least + "; " + help_in_brief(*advice.help)};
  }
  // A reason with fewer forms says them once.
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}
