#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

#include "Building.h"
#include "InfoLabels.h"
#include "KindRows.h"

// Everything the game states about each kind of building, one row of facts a kind, made from
// KindRows.h and checked at compile time.

// The words of the information texts of a health building or a mine: its header, then the label
// of the one figure it shows. The long text adds the kind's rule.
struct FigureLabels {
  std::string_view header;
  std::string_view figure;
};

// The words of a home's information texts, in the order the texts show them. The maximum's rule
// is the kind's rule; the growth's rule quotes the divisor of every home's growth.
struct HomeLabels {
  std::string_view header;
  std::string_view population;
  std::string_view max_population;
  std::string_view contribution;
  std::string_view contribution_rule;
  std::string_view growth;
  std::string_view quota_open;
  std::string_view quota_close;
  std::string_view growth_rule;
};

// Everything the game states about one kind of building, each fact once: the row of its kind.
// The classes of the kinds take their numbers and words from here, and the table of kinds
// (BuildingKind) adds to each row the class that builds it.
struct KindFacts {
  // Its code: its number in the construction menu and in save files.
  Building::Type type;
  Building::Category category;
  // Its letter on the map; in either case, the full screen's key that builds one.
  char map_letter;
  std::string_view name;
  int price;
  // The number of its rule: what a health building adds to the growth rate, a mine's factor, or
  // the inhabitants a home holds without neighbours.
  int rule_number;
  // The information text that states the rule. It begins with rule_number, and the checks below
  // hold it to that.
  std::string_view rule_text;
  // What the full screen's help says after its category's rule, or nothing.
  std::string_view rule_note;
  // The other words of its information texts: FigureLabels, or HomeLabels for a home.
  std::variant<FigureLabels, HomeLabels> labels;

  // Every row, in the order of the codes.
  static const std::array<KindFacts, Building::TYPE_COUNT> ALL;

  // What a mine earns for each inhabitant it serves: its rule number. Other kinds earn nothing.
  constexpr int mine_factor() const { return category == Building::REVENUE ? rule_number : 0; }

  // The row of a kind: its type always names one.
  static constexpr const KindFacts& of(Building::Type type) {
    return ALL[static_cast<std::size_t>(type - 1)];
  }

  // Whether a kind is built with this key, in either case. A key of the full screen that does
  // something else must answer false here.
  static constexpr bool is_kind_key(char key) {
    for (const KindFacts& row : ALL) {
      if (key == row.map_letter || key == row.map_letter - 'A' + 'a') {
        return true;
      }
    }
    return false;
  }
};

inline constexpr std::array<KindFacts, Building::TYPE_COUNT> KindFacts::ALL{{
#define CITY_KIND_FACTS(NAME, CLASS, CODE, ...) KindFacts{Building::NAME, __VA_ARGS__},
    CITY_KINDS(CITY_KIND_FACTS)
#undef CITY_KIND_FACTS
}};

// The rows hold together; each check names what broke.
static_assert(
    [] {
      for (std::size_t row = 0; row < KindFacts::ALL.size(); ++row) {
        if (KindFacts::ALL[row].type != static_cast<int>(row) + 1) {
          return false;
        }
      }
      return true;
    }(),
    "a kind's code is not its row's place in the table, counted from 1");
static_assert(
    [] {
      for (std::size_t row = 0; row < KindFacts::ALL.size(); ++row) {
        const KindFacts& kind = KindFacts::ALL[row];
        if (kind.map_letter < 'A' || kind.map_letter > 'Z' || kind.name.empty()) {
          return false;
        }
        for (std::size_t other = 0; other < row; ++other) {
          if (KindFacts::ALL[other].map_letter == kind.map_letter ||
              KindFacts::ALL[other].name == kind.name) {
            return false;
          }
        }
      }
      return true;
    }(),
    "a kind's map letter is not a capital of its own, or its name is empty or another's");
static_assert(
    [] {
      for (const KindFacts& kind : KindFacts::ALL) {
        if (!quotes_first(kind.rule_text, kind.rule_number)) {
          return false;
        }
      }
      return true;
    }(),
    "a kind's information text quotes another number than its rule");
static_assert(
    [] {
      for (const KindFacts& kind : KindFacts::ALL) {
        if (std::holds_alternative<HomeLabels>(kind.labels) !=
            (kind.category == Building::RESIDENTIAL)) {
          return false;
        }
      }
      return true;
    }(),
    "a home's words belong to homes alone, and every home has them");
