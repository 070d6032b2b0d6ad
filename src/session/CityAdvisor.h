#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "BestCells.h"
#include "City.h"
#include "CityArea.h"
#include "CityTally.h"
#include "TurnFigures.h"

// Why the city has stopped growing, or why its budget lies idle, and the build that would help
// most: what the advisor's line says, decided from the rules. A home grows when a health
// building stands beside it, when the health buildings beside it outnumber the gold mines, when
// it has room, and when the growth rate times that lead reaches a tenth; the first link that no
// home has is the reason. When the city grows but the budget has gained for several turns with
// nothing built, the best build it can pay for is named instead.
class CityAdvisor {
 public:
  // The budget lies idle once this many turns in a row have added to it with nothing built.
  static constexpr int IDLE_TURNS = 3;

  enum class Reason {
    NONE,                   // the city grows, and its budget is spent
    NO_HOME_BESIDE_HEALTH,  // no home has a health building beside it (or there is no home)
    GOLD_MINES_HOLD_BACK,   // gold mines cancel the health buildings beside the homes, or take
                            // more people from homes than the others gain
    HOMES_FULL,             // every home that could grow is full
    RATE_USED_UP,           // the inhabitants use up what the health buildings add to the rate
    IDLE_BUDGET,            // the budget has grown IDLE_TURNS turns with nothing built
  };

  struct Advice {
    Reason reason = Reason::NONE;
    // The figures the reason quotes: the homes it speaks of (the homes held back, or full); the
    // inhabitants, what the health buildings add to the growth rate and the rate itself; the
    // turns the budget lay idle and what they added to it.
    std::int64_t homes = 0;
    std::int64_t population = 0;
    std::int64_t health = 0;
    std::int64_t growth_rate = 0;
    int idle_turns = 0;
    std::int64_t budget_gain = 0;
    // The build that would help most, with what it gains; none where no build would, or where
    // none was looked for. A build the budget cannot pay for is named only where none that it
    // can pay for helps.
    std::optional<BestCells::Best> help;
    bool looked_for_help = false;
  };

  // The advice for the city as it stands: `tally` is its own, `next` what its next turn will
  // really do, `story` its figures turn by turn (CitySession::turns), and the builds are looked
  // for in `area`, or nowhere without one: the reason alone costs what the tally does. The city
  // is tried on and left as it was.
  static Advice advise(City& city, const CityTally& tally, const City::NextTurn& next,
                       std::span<const TurnFigures> story, const std::optional<CityArea>& area);
};
