#include "CityAdvisor.h"

#include <cstddef>

#include "BuildGains.h"
#include "BuildingKind.h"
#include "Residential.h"
#include "Saturation.h"

namespace {

using Reason = CityAdvisor::Reason;

// Which kinds could help, by the reason: a health building raises the rate and pulls the homes
// beside it; a home brings room; anything, where the budget lies idle.
BestCells::Kinds helpers_of(Reason reason) {
  BestCells::Kinds kinds{};
  for (std::size_t k = 0; k < BuildingKind::ALL.size(); ++k) {
    const Building::Category category = BuildingKind::ALL[k].category;
    switch (reason) {
      case Reason::RATE_USED_UP:
        kinds[k] = category == Building::HEALTH;
        break;
      case Reason::HOMES_FULL:
        kinds[k] = category == Building::RESIDENTIAL;
        break;
      case Reason::NO_HOME_BESIDE_HEALTH:
      case Reason::GOLD_MINES_HOLD_BACK:
        kinds[k] = category != Building::REVENUE;
        break;
      case Reason::IDLE_BUDGET:
        kinds[k] = true;
        break;
      case Reason::NONE:
        break;
    }
  }
  return kinds;
}

// Of the kinds found, the one that gains the most (the first in the table of equals), of those
// that gain anything and that the budget pays for where `affordable`, otherwise of all that gain
// anything; only kinds whose gain counts `measure`.
std::optional<BestCells::Best> most_gaining(const BestCells::Table& found, bool affordable,
                                            BuildGains::Measure measure) {
  std::optional<BestCells::Best> best;
  for (const BestCells::Best& kind : found) {
    if (!kind.found || kind.found->gain <= 0 || (affordable && !kind.affordable) ||
        BuildGains::measure_of(*kind.kind) != measure) {
      continue;
    }
    if (!best || kind.found->gain > best->found->gain) {
      best = kind;
    }
  }
  return best;
}

// The turns at the end of the story that each added their revenue to the budget, with nothing
// spent between them nor since the last; and what they added.
struct Idle {
  int turns = 0;
  std::int64_t gain = 0;
};
Idle idle_turns(std::span<const TurnFigures> story, int budget) {
  Idle idle;
  if (story.empty() || story.back().budget != budget) {
    return idle;
  }
  for (std::size_t i = story.size() - 1; i > 0; --i) {
    const TurnFigures& turn = story[i];
    if (turn.revenue <= 0 || turn.budget != story[i - 1].budget + turn.revenue) {
      break;
    }
    ++idle.turns;
    idle.gain += turn.revenue;
  }
  return idle;
}

// The first link of a home's growth that no home has, where none grows.
CityAdvisor::Advice why_no_growth(const CityTally& tally) {
  CityAdvisor::Advice advice;
  advice.population = tally.population();
  advice.health = tally.health();
  advice.growth_rate = tally.growth_rate();
  const int rate = saturate(tally.growth_rate());
  std::int64_t pulled = 0;
  std::int64_t pulled_with_room = 0;
  std::int64_t growing = 0;
  std::int64_t pushed_back = 0;
  for (int pull = -CityTally::PULL_RANGE; pull <= CityTally::PULL_RANGE; ++pull) {
    const CityTally::Homes& homes = tally.homes_of_pull(pull);
    if (pull > 0) {
      pulled += homes.count;
      pulled_with_room += homes.with_room;
      if (Residential::wanted_growth(pull, rate) > 0) {
        growing += homes.with_room;
      }
    } else if (pull < 0) {
      pushed_back += homes.count;
    }
  }
  if (tally.homes_beside_health() == 0) {
    advice.reason = Reason::NO_HOME_BESIDE_HEALTH;
  } else if (pulled == 0) {
    advice.reason = Reason::GOLD_MINES_HOLD_BACK;
    advice.homes = tally.homes_beside_health();
  } else if (pulled_with_room == 0) {
    advice.reason = Reason::HOMES_FULL;
    advice.homes = pulled;
  } else if (growing == 0) {
    advice.reason = Reason::RATE_USED_UP;
  } else {
    // Some homes gain, but the homes beside gold mines lose more.
    advice.reason = Reason::GOLD_MINES_HOLD_BACK;
    advice.homes = pushed_back;
  }
  return advice;
}

}  // namespace

CityAdvisor::Advice CityAdvisor::advise(City& city, const CityTally& tally,
                                        const City::NextTurn& next,
                                        std::span<const TurnFigures> story,
                                        const std::optional<CityArea>& area) {
  Advice advice;
  if (next.population_change <= 0) {
    advice = why_no_growth(tally);
  } else if (const Idle idle = idle_turns(story, city.get_budget()); idle.turns >= IDLE_TURNS) {
    advice.reason = Reason::IDLE_BUDGET;
    advice.idle_turns = idle.turns;
    advice.budget_gain = idle.gain;
  } else {
    return advice;
  }
  if (!area) {
    return advice;
  }
  advice.looked_for_help = true;
  const BestCells::Table found = BestCells::find(city, tally, *area, helpers_of(advice.reason));
  constexpr auto PEOPLE = BuildGains::Measure::POPULATION_CHANGE;
  if (advice.reason == Reason::IDLE_BUDGET) {
    // What the budget can pay for: people first, then revenue; nothing to say where neither
    // gains.
    advice.help = most_gaining(found, true, PEOPLE);
    if (!advice.help) {
      advice.help = most_gaining(found, true, BuildGains::Measure::REVENUE);
    }
    if (!advice.help) {
      return Advice{};
    }
    return advice;
  }
  advice.help = most_gaining(found, true, PEOPLE);
  if (!advice.help) {
    advice.help = most_gaining(found, false, PEOPLE);
  }
  return advice;
}
