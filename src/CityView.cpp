/*
 * Turns a city's state and the outcome of commands into text, and returns it as strings without
 * printing or changing anything. The status lines, the map and the building information read the
 * city the view refers to. The messages work from their arguments alone, so they can be made
 * whether or not the command went through. Longer refusals are built on the short ones, and
 * positions go through the city's own output operator, which keeps the wording the same
 * throughout.
 */
#include "CityView.h"

#include <sstream>
#include <string_view>

#include "Apartment.h"
#include "Clinic.h"
#include "GoldMine.h"
#include "Hospital.h"
#include "House.h"
#include "SilverMine.h"

namespace {

// The map's labels for column or row `index`: the tens (blank below 10), then the units.
char tens_of(int index) {
  // For 123 this gives 123 / 10 = 12, then 12 % 10 = 2. The hundreds are dropped, so 100 shows a 0
  // here, not a blank.
  return index < 10 ? ' ' : static_cast<char>('0' + index / 10 % 10);
}
char units_of(int index) {
  return static_cast<char>('0' + index % 10);
}

std::string with_position(const char* words, const City::Coordinates& at) {
  std::ostringstream text;
  text << words << at;
  return text.str();
}

// "a House", "an Apartment".
std::string with_article(std::string_view name) {
  // The empty check comes first because front() on an empty view is undefined. Only capitals count
  // as vowels, so a name starting with a small letter gets "a".
  const bool vowel = !name.empty() && std::string_view("AEIOU").find(name.front()) != name.npos;
  return (vowel ? "an " : "a ") + std::string(name);
}

std::string position_of(const City::Coordinates& at) {
  std::ostringstream text;
  text << at;
  return text.str();
}

// Only the number comes from the kind's class. The formula around it is fixed text, so a changed
// rule needs new words here too; the same goes for the two rules below.
std::string health_rule(int contribution) {
  return "adds " + std::to_string(contribution) + " / (1 + health neighbours) to the growth rate";
}

std::string revenue_rule(int factor) {
  return "earns " + std::to_string(factor) + " x (population + neighbours' population) a turn";
}

std::string residential_rule(int capacity) {
  return "houses up to " + std::to_string(capacity) + " x (1 + home neighbours)";
}

}  // namespace

// Working out the outlook takes a pass over every building. A caller that already has one can use
// the other overload and spare the city a second pass.
CityView::StatusLines CityView::status_lines() const {
  return status_lines(city.get_outlook());
}

CityView::StatusLines CityView::status_lines(const City::Outlook& outlook) const {
  return {
      "Turn: " + std::to_string(city.get_turn()),
      "Budget: $" + std::to_string(city.get_budget()),
      "Revenue: " + std::to_string(outlook.revenue),
      "Max Population: " + std::to_string(city.get_max_population()),
      "Population: " + std::to_string(city.get_population()),
      "Population Change: " + std::to_string(outlook.population_growth),
      "Population Growth Rate: " + std::to_string(city.get_population_growth_rate()),
  };
}

std::vector<std::string> CityView::map_lines() const {
  const int size = city.get_grid_size();
  // Three blanks stand above the two label characters and the bar that open each row, so column
  // 0's label falls over its first cell.
  std::string tens = "   ";
  std::string units = "   ";
  for (int x = 0; x < size; ++x) {
    tens += tens_of(x);
    units += units_of(x);
  }
  const std::string frame = "  +" + std::string(static_cast<std::size_t>(size), '-') + "+";
  std::vector<std::string> lines{tens, units, frame};
  // Three header lines, one line per row and the closing frame: a city of side 12 gives 16 lines.
  lines.reserve(static_cast<std::size_t>(size) + 4);
  // Rows are the outer loop because each string is one line of the map, although the city stores
  // its cells column by column.
  for (int y = 0; y < size; ++y) {
    std::string row{tens_of(y), units_of(y), '|'};
    for (int x = 0; x < size; ++x) {
      row += map_cell({x, y});
    }
    row += '|';
    lines.push_back(std::move(row));
  }
  lines.push_back(frame);
  return lines;
}

char CityView::map_cell(const City::Coordinates& at) const {
  const BuildingKind* kind = city.get_kind_at(at);
  // An empty cell still yields one character, which keeps the right-hand frame aligned.
  return kind != nullptr ? kind->map_letter : ' ';
}

std::string CityView::information(const City::Coordinates& at, bool long_form) const {
  // An empty cell and a position outside the grid both come back as null, so they share the
  // message below.
  if (const Building* building = city.get_at(at)) {
    return long_form ? building->get_long_information() : building->get_short_information();
  }
  return with_position("Building not found at ", at);
}

std::string CityView::building_menu_label(const BuildingKind& kind) {
  // The type converts to its integer code, so a House is listed as 5. The name is a view and needs
  // turning into a string before it can be joined.
  return std::to_string(kind.type) + ". " + std::string(kind.name) + " (" + kind.map_letter + ")";
}

std::string CityView::kind_rule(const BuildingKind& kind) {
  // No default: a kind without its words here does not build.
  switch (kind.type) {
    case Building::CLINIC:
      return health_rule(Clinic::CONTRIBUTION);
    case Building::HOSPITAL:
      return health_rule(Hospital::CONTRIBUTION);
    case Building::SILVER_MINE:
      return revenue_rule(SilverMine::FACTOR);
    case Building::GOLD_MINE:
      return revenue_rule(GoldMine::FACTOR) + "; holds back the homes beside it";
    case Building::HOUSE:
      return residential_rule(House::CAPACITY);
    case Building::APARTMENT:
      return residential_rule(Apartment::CAPACITY);
  }
  // Reached only if the type holds a value that is none of the enumerators; the result is then
  // empty.
  return {};
}

std::string CityView::founded(int grid_size) {
  const std::string side = std::to_string(grid_size);
  // The sum named is the fixed starting budget, so this suits a new city only: side 10 gives "A
  // new city of 10 by 10, with $150 to spend".
  return "A new city of " + side + " by " + side + ", with $" +
         std::to_string(City::STARTING_BUDGET) + " to spend";
}

std::string CityView::loaded(const std::string& name) {
  return "Loaded " + name;
}

std::string CityView::constructed(const BuildingKind& kind, const City::Coordinates& at) {
  return "Built " + with_article(kind.name) + " at " + position_of(at) + " for $" +
         std::to_string(kind.price);
}

// Takes the kind instead of the building, so it can still be called once the demolition has
// destroyed the building.
std::string CityView::demolished(const BuildingKind& kind, const City::Coordinates& at) {
  return "Demolished " + with_article(kind.name) + " at " + position_of(at) +
         "; nothing is refunded";
}

// The turn is the new one but the revenue belongs to the one just ended. It has to be read before
// the city moves on, since the grown population changes what the city reports afterwards.
std::string CityView::turn_begun(int turn, int revenue) {
  return "Turn " + std::to_string(turn) + " begins; the last one brought $" +
         std::to_string(revenue);
}

std::string CityView::saved(const std::string& name) {
  return "Saved to " + name;
}

std::string CityView::not_enough_budget(const BuildingKind& kind, int budget) {
  return not_enough_budget() + ": " + with_article(kind.name) + " costs $" +
         std::to_string(kind.price) + ", the budget is $" + std::to_string(budget);
}

// The kind passed is the one already standing in the cell, not the one the player wanted to build.
std::string CityView::cannot_construct_on(const City::Coordinates& at, const BuildingKind& there) {
  return cannot_construct_at(at) + ": " + with_article(there.name) + " stands there";
}

std::string CityView::nothing_to_demolish(const City::Coordinates& at) {
  return cannot_demolish_at(at) + ": the cell is empty";
}

std::string CityView::not_enough_budget() {
  return "Not enough budget";
}

std::string CityView::cannot_construct_at(const City::Coordinates& at) {
  return with_position("Cannot construct at ", at);
}

std::string CityView::cannot_demolish_at(const City::Coordinates& at) {
  return with_position("Cannot demolish at ", at);
}

// The reason is appended as it comes; an empty one would leave the message ending in a colon and a
// space.
std::string CityView::cannot_save(const std::string& name, const std::string& reason) {
  return "Cannot save to " + name + ": " + reason;
}

std::string CityView::cannot_load(const std::string& name, const std::string& reason) {
  return "Cannot load " + name + ": " + reason;
}
