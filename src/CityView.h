#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "BuildingKind.h"
#include "City.h"

// What a front end shows of a city, in the game's own words: the status, the map, the buildings'
// information, the building menu, and the answers to requests the game refuses. The console
// dialogue prints these texts exactly as they are; any other front end shows the same words
// instead of writing its own.
class CityView {
 public:
  static constexpr std::size_t STATUS_LINE_COUNT = 7;
  using StatusLines = std::array<std::string, STATUS_LINE_COUNT>;

  explicit CityView(const City& city) : city(city) {}

  // The turn, the budget, and what the next turn will bring, a figure a line: "Turn: 2",
  // "Budget: $50", and so on.
  StatusLines status_lines() const;
  // The whole map: the tens and the units of the column numbers, a frame, a line per row with
  // the row's number and a letter per cell, and the frame again. Every label takes one character
  // so that each cell stays under its column's label; from 100 on, the hundreds are left out.
  std::vector<std::string> map_lines() const;
  // What the map shows in a cell: the letter of the building's kind, or a space.
  char map_cell(const City::Coordinates& at) const;
  // The short or the long information of the building at the position, or, for an empty cell,
  // that there is none.
  std::string information(const City::Coordinates& at, bool long_form) const;

  // A line of the building menu, e.g. "1. Clinic (C)".
  static std::string building_menu_label(const BuildingKind& kind);

  // A file name as the messages show it: on one line, and acting on nothing when printed to a
  // terminal. Control characters and bytes that are not UTF-8 are escaped (\n, \t, \033 and the
  // like); printable text, non-ASCII included, is shown as it is. A name too long for any file
  // is shown by its beginning and "...".
  static std::string shown_name(std::string_view name);

  // The refusals, each a line without its end. Names are shown as shown_name shows them, and a
  // reason, which may quote a folder, with its control characters escaped the same way.
  static std::string not_enough_budget();
  static std::string cannot_construct_at(const City::Coordinates& at);
  static std::string cannot_demolish_at(const City::Coordinates& at);
  static std::string cannot_save(const std::string& name, const std::string& reason);
  static std::string cannot_load(const std::string& name, const std::string& reason);

 private:
  const City& city;
};
