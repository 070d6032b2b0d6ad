#include "CityView.h"

#include <sstream>

namespace {

// The map's labels for column or row `index`: the tens (blank below 10), then the units.
char tens_of(int index) {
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

}  // namespace

CityView::StatusLines CityView::status_lines() const {
  const City::Outlook outlook = city.get_outlook();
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
  std::string tens = "   ";
  std::string units = "   ";
  for (int x = 0; x < size; ++x) {
    tens += tens_of(x);
    units += units_of(x);
  }
  const std::string frame = "  +" + std::string(static_cast<std::size_t>(size), '-') + "+";
  std::vector<std::string> lines{tens, units, frame};
  lines.reserve(static_cast<std::size_t>(size) + 4);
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
  return kind != nullptr ? kind->map_letter : ' ';
}

std::string CityView::information(const City::Coordinates& at, bool long_form) const {
  if (const Building* building = city.get_at(at)) {
    return long_form ? building->get_long_information() : building->get_short_information();
  }
  return with_position("Building not found at ", at);
}

std::string CityView::building_menu_label(const BuildingKind& kind) {
  return std::to_string(kind.type) + ". " + std::string(kind.name) + " (" + kind.map_letter + ")";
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

std::string CityView::cannot_save(const std::string& name, const std::string& reason) {
  return "Cannot save to " + name + ": " + reason;
}

std::string CityView::cannot_load(const std::string& name, const std::string& reason) {
  return "Cannot load " + name + ": " + reason;
}
