/*
 * Plays both cities forward in step, gathers the same figures from each and builds one message out
 * of those that differ.
 */
#include "YardstickCheck.h"

#include <utility>

// Both cities are changed: the caller gets them back `turns` turns further on. With 0 turns they
// are compared as they were passed in.
std::string yardstick_differs(City& game, FlatCity& flat, int turns) {
  for (int turn = 0; turn < turns; ++turn) {
    game.move_to_next_turn();
    flat.move_to_next_turn();
  }
  const City::Outlook outlook = game.get_outlook();
  // Filled by position, so the order must match the fields of FlatCity::Status.
  const FlatCity::Status expected{game.get_turn(),
                                  game.get_budget(),
                                  outlook.revenue,
                                  game.get_max_population(),
                                  game.get_population(),
                                  outlook.population_growth,
                                  game.get_population_growth_rate()};
  const FlatCity::Status found = flat.status();
  // Each pair holds the yardstick's value first and the game's second, the order the message
  // relies on.
  const std::pair<const char*, std::pair<int, int>> figures[] = {
      {"turn", {found.turn, expected.turn}},
      {"budget", {found.budget, expected.budget}},
      {"revenue", {found.revenue, expected.revenue}},
      {"max population", {found.max_population, expected.max_population}},
      {"population", {found.population, expected.population}},
      {"population change", {found.population_change, expected.population_change}},
      {"growth rate", {found.growth_rate, expected.growth_rate}},
  };
  std::string differ;
  for (const auto& [name, values] : figures) {
    // Goes through all the figures rather than stopping at the first difference.
    if (values.first != values.second) {
      differ += (differ.empty() ? "" : ", ") + std::string(name) + " " +
                std::to_string(values.first) + " where the game has " +
                std::to_string(values.second);
    }
  }
  return differ.empty() ? differ
                        : "the flat arrays' status figures differ from the game's: " + differ;
}
