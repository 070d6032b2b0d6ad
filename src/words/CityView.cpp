/*
 * Puts a city's state and the outcome of requests into words. The status, the map and a cell's
 * information are read afresh from the city at each call, and that city is held by reference, so
 * it must outlive the view. The messages are static and work from their arguments alone. File
 * names and the reasons for failures pass through one escaping routine before they join a message,
 * and the refusals with a reason are built on the shorter ones, so that both begin with the same
 * words.
 */
#include "CityView.h"

#include <sstream>
#include <string_view>

#include "BuildingKind.h"
#include "City.h"
#include "SaveFile.h"
#include "Utf8Text.h"

namespace {

// The map's labels for column or row `index`: the tens (blank below 10), then the units.
char tens_of(int index) {
  // The last remainder keeps the label to one character: 123 gives 12, then '2', and 105 gives 10,
  // then '0'. The index must not be negative.
  return index < 10 ? ' ' : static_cast<char>('0' + index / 10 % 10);
}
char units_of(int index) {
  return static_cast<char>('0' + index % 10);
}

// The length of the printable character that `text` begins with: a well-formed character other
// than a control character, C1 included (U+0080 to U+009F, which some terminals obey like escape
// sequences). 0 for anything else.
std::size_t printable_length(std::string_view text) {
  // Decodes just the first character; a length of 0 tells the caller to escape one byte and try
  // again from the next.
  const Utf8Text::Unit unit = Utf8Text::decode(text, 0);
  return unit.valid && !Utf8Text::is_control(unit) ? unit.length : 0;
}

// The text with every character that printable_length does not take escaped: \n and \t by name,
// anything else as the octal of its byte, e.g. \033. Past `limit` bytes of what is shown, the
// rest is left out and "..." marks the cut; no character or escape is cut in two. npos for no
// limit.
std::string shown_safely(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t at = 0;
  // The limit is tested before each character or escape, so the last one may run past it: with a
  // limit of 64 and 63 bytes shown, an escape of four still goes in whole and makes 67, before the
  // dots.
  while (at < text.size() && shown.size() < limit) {
    if (const std::size_t length = printable_length(text.substr(at)); length > 0) {
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    // Unsigned, because a plain char may be negative from 0x80 on, and the shifts below would then
    // give wrong digits.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else {
      // Three octal digits, of two, three and three bits: byte 27 gives 0, 3, 3 and is shown as
      // \033, while 255 gives \377. The width is fixed, so a digit that follows in the text cannot
      // be taken for part of the escape.
      shown += '\\';
      shown += static_cast<char>('0' + (byte >> 6));
      shown += static_cast<char>('0' + ((byte >> 3) & 7));
      shown += static_cast<char>('0' + (byte & 7));
    }
    // One byte at a time, even within a longer character: U+0085, the bytes C2 85, comes out as
    // \302\205, since its second byte alone is not well formed either.
    ++at;
  }
  // Text is left over only when the limit ended the loop; with npos the loop runs to the end and
  // no dots appear.
  if (at < text.size()) {
    shown += "...";
  }
  return shown;
}

// The rule every kind of a category follows, with the kind's number in it.
std::string category_rule(Building::Category category, int number) {
  const std::string quoted = std::to_string(number);
  // No default: a category without its words here does not build.
  switch (category) {
    case Building::HEALTH:
      return "adds " + quoted + " / (1 + health neighbours) to the growth rate";
    case Building::REVENUE:
      return "earns " + quoted + " x (population + neighbours' population) a turn";
    case Building::RESIDENTIAL:
      return "houses up to " + quoted + " x (1 + home neighbours)";
  }
  // Reached only by a value that is none of the enumerators, which gets no words.
  return {};
}

}  // namespace

// Uses the stream form of Coordinates, so that messages write a position just as that operator
// does.
std::string CityView::position_of(const Coordinates& at) {
  std::ostringstream text;
  text << at;
  return text.str();
}

CityView::StatusLines CityView::status_lines() const {
  return status_lines(city.get_outlook());
}

// Revenue and population change come from the outlook, the other figures from the city itself, so
// the outlook must have been read since the city's last change or the lines will not agree with
// each other.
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
  // Three blanks stand over the two characters of a row's number and the frame's bar, so that the
  // first label falls on column 0.
  std::string tens = "   ";
  std::string units = "   ";
  for (int x = 0; x < size; ++x) {
    tens += tens_of(x);
    units += units_of(x);
  }
  const std::string frame = "  +" + std::string(static_cast<std::size_t>(size), '-') + "+";
  std::vector<std::string> lines{tens, units, frame};
  // Four lines besides the rows: the two of labels and the frame above and below.
  lines.reserve(static_cast<std::size_t>(size) + 4);
  for (int y = 0; y < size; ++y) {
    // The braces make a string of these three characters; a row's number is written across, where
    // a column's is written downwards.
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
  // An empty cell has no kind, and the null pointer is what tells it apart.
  const BuildingKind* kind = city.get_kind_at(at);
  return kind != nullptr ? kind->map_letter : ' ';
}

std::string CityView::information(const City::Coordinates& at, bool long_form) const {
  if (const Building* building = city.get_at(at)) {
    return long_form ? building->get_long_information() : building->get_short_information();
  }
  return "Building not found at " + position_of(at);
}

std::string CityView::building_menu_label(const BuildingKind& kind) {
  return std::to_string(kind.type) + ". " + std::string(kind.name) + " (" + kind.map_letter + ")";
}

std::string CityView::kind_rule(const BuildingKind& kind) {
  // The note is joined on with nothing between, so a kind's note must bring its own space or
  // punctuation.
  return category_rule(kind.category, kind.rule_number) + std::string(kind.rule_note);
}

std::string CityView::signed_figure(std::int64_t change) {
  // Inserted rather than added to a literal: g++ 12's optimiser takes "+" + std::string for an
  // overlapping copy and warns.
  std::string text = std::to_string(change);
  if (change > 0) {
    text.insert(text.begin(), '+');
  }
  return text;
}

std::string CityView::money(std::int64_t amount) {
  std::string text(1, '$');
  text += std::to_string(amount);
  return text;
}

std::string CityView::with_article(std::string_view name) {
  // Goes by the first letter, not the sound, and knows capitals only, as kind names begin with
  // one. The test for an empty name comes first because front() needs a character.
  const bool vowel = !name.empty() && std::string_view("AEIOU").find(name.front()) != name.npos;
  return (vowel ? "an " : "a ") + std::string(name);
}

std::string CityView::any_kind_of(Building::Category category) {
  // Gathered before they are joined, because the place of "or" depends on how many there are.
  std::vector<std::string> kinds;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    if (kind.category == category) {
      kinds.push_back(with_article(kind.name));
    }
  }
  std::string listed;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The first takes no separator, even when it is also the last, so a single kind stands alone;
    // two give "A or B" and three "A, B or C". A category without kinds gives an empty string.
    listed += i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ";
    listed += kinds[i];
  }
  return listed;
}

std::string CityView::founded(int grid_size) {
  const std::string side = std::to_string(grid_size);
  return "A new city of " + side + " by " + side + ", with $" +
         std::to_string(City::STARTING_BUDGET) + " to spend";
}

CityView::Named CityView::loaded_named(std::string_view name) {
  // The name is escaped here already, so a front end that shortens it works on text fit to print.
  return {"Loaded ", shown_name(name), ""};
}

std::string CityView::constructed(const BuildingKind& kind, const City::Coordinates& at) {
  return "Built " + with_article(kind.name) + " at " + position_of(at) + " for $" +
         std::to_string(kind.price);
}

std::string CityView::demolished(const BuildingKind& kind, const City::Coordinates& at) {
  return "Demolished " + with_article(kind.name) + " at " + position_of(at) +
         "; nothing is refunded";
}

std::string CityView::turn_begun(int turn, int revenue) {
  return "Turn " + std::to_string(turn) + " begins; the last one brought $" +
         std::to_string(revenue);
}

// The kind is read only for a construction or a demolition, where it must not be null; a change of
// turn may come without one. The turn given must be the city's after the undo.
std::string CityView::undone(const CitySession::Change& change, int turn) {
  const std::string where = position_of(change.at);
  switch (change.action) {
    case CityHistory::Action::CONSTRUCTION:
      return "Undid the " + std::string(change.kind->name) + " built at " + where;
    case CityHistory::Action::DEMOLITION:
      return "Undid the demolition of the " + std::string(change.kind->name) + " at " + where;
    case CityHistory::Action::TURN:
      return "Undid the turn: back to turn " + std::to_string(turn);
  }
  return {};
}

// Follows the same rules as undone, with the turn read after the redo.
std::string CityView::redone(const CitySession::Change& change, int turn) {
  const std::string where = position_of(change.at);
  switch (change.action) {
    case CityHistory::Action::CONSTRUCTION:
      return "Redid the " + std::string(change.kind->name) + " built at " + where;
    case CityHistory::Action::DEMOLITION:
      return "Redid the demolition of the " + std::string(change.kind->name) + " at " + where;
    case CityHistory::Action::TURN:
      return "Redid the turn: now turn " + std::to_string(turn);
  }
  return {};
}

CityView::Named CityView::saved_named(std::string_view name) {
  return {"Saved to ", shown_name(name), ""};
}

std::string CityView::not_enough_budget(const BuildingKind& kind, int budget) {
  // Begins with the plain refusal and adds the two figures that were compared.
  return not_enough_budget() + ": " + with_article(kind.name) + " costs $" +
         std::to_string(kind.price) + ", the budget is $" + std::to_string(budget);
}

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
  return "Cannot construct at " + position_of(at);
}

std::string CityView::cannot_demolish_at(const City::Coordinates& at) {
  return "Cannot demolish at " + position_of(at);
}

CityView::Named CityView::cannot_save_named(std::string_view name, std::string_view reason) {
  // The reason is escaped like the name but never cut, as it tells the player what went wrong.
  return {"Cannot save to ", shown_name(name), ": " + shown_safely(reason, std::string::npos)};
}

CityView::Named CityView::cannot_load_named(std::string_view name, std::string_view reason) {
  return {"Cannot load ", shown_name(name), ": " + shown_safely(reason, std::string::npos)};
}

std::string CityView::shown_name(std::string_view name) {
  // A name longer than any file may have is shown only so far.
  constexpr std::size_t SHOWN_OF_TOO_LONG = 64;
  // Compares the length in bytes before escaping: a name of exactly the greatest length is still
  // shown whole, however long its escapes make it.
  return shown_safely(
      name, name.size() > SaveFile::MAX_NAME_LENGTH ? SHOWN_OF_TOO_LONG : std::string::npos);
}
