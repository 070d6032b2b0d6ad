#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Building.h"
#include "CityOutlook.h"
#include "CitySession.h"
#include "Coordinates.h"

struct BuildingKind;
class City;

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
  // The same with the outlook already read: a front end that keeps it between changes to the
  // city shows the status without a pass over every building.
  StatusLines status_lines(const CityOutlook& outlook) const;
  // The whole map: the tens and the units of the column numbers, a frame, a line per row with
  // the row's number and a letter per cell, and the frame again. Every label takes one character
  // so that each cell stays under its column's label; from 100 on, the hundreds are left out.
  std::vector<std::string> map_lines() const;
  // What the map shows in a cell: the letter of the building's kind, or a space.
  char map_cell(const Coordinates& at) const;
  // The short or the long information of the building at the position, or, for an empty cell,
  // that there is none.
  std::string information(const Coordinates& at, bool long_form) const;

  // A line of the building menu, e.g. "1. Clinic (C)".
  static std::string building_menu_label(const BuildingKind& kind);

  // A file name as the messages show it: on one line, and acting on nothing when printed to a
  // terminal. Control characters and bytes that are not UTF-8 are escaped (\n, \t, \033 and the
  // like); printable text, non-ASCII included, is shown as it is. A name too long for any file
  // is shown by its beginning and "...".
  static std::string shown_name(std::string_view name);
  // A change as the panel and the advisor write it, with its sign: "+12", "0", "-3".
  static std::string signed_figure(std::int64_t change);
  // An amount of money as the status writes the budget: "$21862".
  static std::string money(std::int64_t amount);
  // A position as every message writes it: "(3,7)".
  static std::string position_of(const Coordinates& at);

  // A new game's city has an even number of cells a side, from the smallest to the largest.
  static constexpr int SMALLEST_NEW_CITY = 10;
  static constexpr int LARGEST_NEW_CITY = 20;
  static constexpr bool is_new_city_size(int size) {
    return size >= SMALLEST_NEW_CITY && size <= LARGEST_NEW_CITY && size % 2 == 0;
  }

  // What a kind does, with the numbers of its rule, e.g. "adds 60 / (1 + health neighbours) to
  // the growth rate".
  static std::string kind_rule(const BuildingKind& kind);
  // A kind's name with its article: "a Clinic", "an Apartment".
  static std::string with_article(std::string_view name);
  // Every kind of a category, each with its article, in the order of their codes: "a Clinic or a
  // Hospital".
  static std::string any_kind_of(Building::Category category);

  // A message that quotes a name, in three: the words before the name, the name as shown_name
  // shows it, and the words after it; a front end short of room can shorten the name and keep
  // every word whole.
  struct Named {
    std::string before;
    std::string name;
    std::string after;
    std::string text() const { return before + name + after; }
  };

  // What a request did, each a line without its end, for a front end that answers every request.
  static std::string founded(int grid_size);
  static std::string loaded(const std::string& name) { return loaded_named(name).text(); }
  static Named loaded_named(std::string_view name);
  static std::string constructed(const BuildingKind& kind, const Coordinates& at);
  static std::string demolished(const BuildingKind& kind, const Coordinates& at);
  // The turn that has just begun, and the revenue that the one before it brought.
  static std::string turn_begun(int turn, int revenue);
  // What an undo or a redo did, for a front end that has them: "Undid the House built at (0,0)",
  // "Redid the turn: now turn 4", the turn being the city's once it was done.
  static std::string undone(const CitySession::Change& change, int turn);
  static std::string redone(const CitySession::Change& change, int turn);
  static std::string saved(const std::string& name) { return saved_named(name).text(); }
  static Named saved_named(std::string_view name);

  // The refusals with their reason: the words of the ones below, and why.
  static std::string not_enough_budget(const BuildingKind& kind, int budget);
  static std::string cannot_construct_on(const Coordinates& at, const BuildingKind& there);
  static std::string nothing_to_demolish(const Coordinates& at);

  // The refusals, each a line without its end. Names are shown as shown_name shows them, and a
  // reason, which may quote a folder, with its control characters escaped the same way.
  static std::string not_enough_budget();
  static std::string cannot_construct_at(const Coordinates& at);
  static std::string cannot_demolish_at(const Coordinates& at);
  static std::string cannot_save(const std::string& name, const std::string& reason) {
    return cannot_save_named(name, reason).text();
  }
  static std::string cannot_load(const std::string& name, const std::string& reason) {
    return cannot_load_named(name, reason).text();
  }
  static Named cannot_save_named(std::string_view name, std::string_view reason);
  static Named cannot_load_named(std::string_view name, std::string_view reason);
  // An action that the memory left could not carry out; the city is as it was before it. Words
  // of a fixed length, which need no memory to be shown.
  static constexpr const char* NOT_ENOUGH_MEMORY = "Not enough memory: the city is as it was";
  static constexpr const char* NO_MEMORY_FOR_CITY = "Not enough memory for a new city";

 private:
  const City& city;
};
