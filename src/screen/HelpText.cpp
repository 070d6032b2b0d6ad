/*
 * Builds the help as one list of lines, section after section, with an empty line between
 * sections. Terms and their meanings go through explain, which sets the meaning in a column beside
 * the term; plain paragraphs are wrapped to text_room and indented by two blanks. The command
 * keys, the kinds' letters, prices and rules are read from the tables and classes that hold them,
 * while the rest is fixed text that has to be kept in step by hand.
 */
#include "HelpText.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "BuildingKind.h"
#include "CityView.h"
#include "KindFacts.h"
#include "Residential.h"
#include "ScreenKeys.h"
#include "ScreenText.h"

namespace {

// A term and what it means, the meaning broken to the width beside the term.
void explain(std::vector<std::string>& lines, std::string term, std::string_view meaning,
             std::size_t term_width, int columns) {
  // The indent counts towards term_width: at 17, a term of up to 14 characters keeps the column. A
  // longer one is not cut but gets a single blank and pushes its own meaning to the right.
  term.insert(0, "  ");
  term.resize(std::max(term.size() + 1, term_width), ' ');
  // The sizes are unsigned, so min keeps the difference from wrapping round when the term is wider
  // than the terminal. With a term of 17, 80 columns leave 63; 20 columns leave 3, which is raised
  // to 16, and the lines then come out wider than the terminal.
  const std::size_t room = std::max<std::size_t>(
      static_cast<std::size_t>(std::max(columns, 0)) -
          std::min(term.size(), static_cast<std::size_t>(std::max(columns, 0))),
      16);
  bool first = true;
  for (const std::string& piece : ScreenText::wrap(meaning, room)) {
    // Only the first piece carries the term; the others get as many blanks, counted in bytes, so
    // the terms must be plain ASCII to line up.
    lines.push_back((first ? term : std::string(term.size(), ' ')) + piece);
    first = false;
  }
}

}  // namespace

std::vector<std::string> HelpText::lines(int columns) {
  // Where the keys' descriptions start.
  constexpr std::size_t KEY_WIDTH = 17;
  // First of all, the short words the panel uses where its lines are short, where a player who
  // opens the help first looks.
  std::vector<std::string> lines{"The panel's short words"};
  // Fits the longest word here: two blanks of indent and six letters leave two blanks before the
  // meaning.
  constexpr std::size_t WORD_WIDTH = 10;
  const auto word = [&](std::string term, std::string_view meaning) {
    explain(lines, std::move(term), meaning, WORD_WIDTH, columns);
  };
  word("rate", "the Population Growth Rate, which health buildings raise");
  word("change", "the Population Change: what the homes gain at the next turn");
  word("room", "the Max Population: how many the homes can hold");
  word("people", "the Population");
  word("Quota", "what a home still has room for: its Max Population less its Population");
  lines.emplace_back();
  lines.emplace_back("Keys");
  const auto key = [&](std::string term, std::string_view meaning) {
    explain(lines, std::move(term), meaning, KEY_WIDTH, columns);
  };
  key("arrow keys", "move the cursor a cell");
  key("Shift or Ctrl", "with an arrow, move it ten cells");
  key("PgUp PgDn", "move it a screenful up or down");
  key("Home End", "move it to the first or the last column");
  key("the keypad", "8 2 4 6 move it as the arrows do, 7 9 1 3 diagonally");
  key(ScreenKeys::building_keys(), "build that kind at the cursor (either case)");
  // The rows follow the table's order, and a command added to it shows here without a change to
  // this function.
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    key(std::string(1, command.key), command.help);
  }
  key("F1", "show this help, as ? does");
  key("Tab", "show the other keys on the hint line, where it cannot hold them all");
  key("Ctrl-C", "as q; at its question, quit without saving");
  key("Ctrl-L", "draw the whole screen again");
  key("a click", "move the cursor to the cell");
  key("the wheel", "scroll the map three rows up or down");
  key("a paste", "on the map, not played as keys; in a question, part of the answer");
  lines.emplace_back();
  lines.emplace_back("In a question on the message line");
  constexpr std::size_t EDIT_WIDTH = 17;
  explain(lines, "Left Right", "move the caret; Home or Ctrl-A, End or Ctrl-E to either end",
          EDIT_WIDTH, columns);
  explain(lines, "Backspace Del", "erase the character before or under the caret", EDIT_WIDTH,
          columns);
  explain(lines, "Ctrl-U Ctrl-K", "erase to the start or to the end; Ctrl-W the word before",
          EDIT_WIDTH, columns);
  explain(lines, "Enter Esc", "answer, or cancel the question", EDIT_WIDTH, columns);
  lines.emplace_back();
  lines.emplace_back("The status");
  // The longest term, "Population Growth Rate", takes 22 characters and the indent 2, which leaves
  // two blanks before the meaning.
  constexpr std::size_t STATUS_WIDTH = 26;
  explain(lines, "Budget", "the money to build with; a turn adds the revenue to it", STATUS_WIDTH,
          columns);
  explain(lines, "Revenue", "what the mines will earn at the next turn", STATUS_WIDTH, columns);
  explain(lines, "Max Population", "how many the homes can hold in all", STATUS_WIDTH, columns);
  explain(lines, "Population", "how many live in the city", STATUS_WIDTH, columns);
  explain(lines, "Population Change",
          "how many the homes gain (or lose) at the next turn by the rule below; a home never "
          "falls below 0 nor rises above its capacity",
          STATUS_WIDTH, columns);
  explain(lines, "Population Growth Rate",
          "what the health buildings add, less one for every inhabitant", STATUS_WIDTH, columns);
  lines.emplace_back();
  lines.emplace_back("Under the cell");
  // Two columns go to the indent added below. The subtraction is done in int, before the cast, so
  // a width of 0 gives 16 and not a huge unsigned number.
  const std::size_t text_room = static_cast<std::size_t>(std::max(columns - 2, 16));
  for (const std::string& piece : ScreenText::wrap(
           "What building each kind there, or demolishing the building, would make of the "
           "city's figures, as the city works it out: each figure that changes as before -> "
           "after, or where the line is short, as the change alone: rate (the Population Growth "
           "Rate), revenue, change (the Population Change), room (the Max Population) and people "
           "(the Population).",
           text_room)) {
    lines.push_back("  " + piece);
  }
  lines.emplace_back();
  lines.emplace_back("The chart");
  for (const std::string& piece : ScreenText::wrap(
           "A column for each turn since the city began, which its saves keep: its population and "
           "budget as it began, and "
           "the revenue it brought when it was played (the status's Revenue is what the turn in "
           "play will bring). Left and Right pick a turn, Home and End the first and the last.",
           text_room)) {
    lines.push_back("  " + piece);
  }
  lines.emplace_back();
  lines.emplace_back("How a home grows");
  std::string homes = CityView::any_kind_of(Building::RESIDENTIAL);
  // The phrase opens a sentence, so its first letter is overwritten with a capital. This needs a
  // phrase that is not empty and begins with "a" or "an".
  homes.front() = 'A';
  const std::string gold_mine(KindFacts::of(Building::GOLD_MINE).name);
  // The kinds' names and the divisor are read from the game's own definitions, so the sentence
  // follows a change of their values; the shape of the formula is fixed text.
  for (const std::string& piece : ScreenText::wrap(
           homes + " grows only beside " + CityView::any_kind_of(Building::HEALTH) +
               ": at each turn it gains the growth rate x (health neighbours - " + gold_mine +
               " neighbours) / " + std::to_string(Residential::GROWTH_DIVISOR) + ". A " +
               gold_mine +
               " beside it holds it back, and no home grows past its capacity. A building's "
               "neighbours are the cells left, right, above and below it.",
           text_room)) {
    lines.push_back("  " + piece);
  }
  lines.emplace_back();

  // The heading's gaps match the widths below: indent, letter and gap take 5 columns and the name
  // 12, so the price starts at column 17, counted from 0, and the rule at 24.
  lines.emplace_back("Buildings        price  what it does");
  constexpr std::size_t NAME_WIDTH = 12;
  constexpr std::size_t PRICE_WIDTH = 5;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    std::string name(kind.name);
    // A name longer than the column is kept whole and moves its price and rule to the right.
    name.resize(std::max(name.size(), NAME_WIDTH), ' ');
    std::string price = std::to_string(kind.price);
    // The sign goes in before the padding, so that it stands against the digits: 500 becomes
    // "$500", then " $500".
    price.insert(0, 1, '$');
    // The min keeps the unsigned difference at 0 for a price longer than the column, which then
    // gets no padding.
    price.insert(0, PRICE_WIDTH - std::min(price.size(), PRICE_WIDTH), ' ');
    const std::string lead = "  " + std::string(1, kind.map_letter) + "  " + name + price + "  ";
    // On a terminal too narrow for the lead, the rule still gets a little room, and is cut.
    const std::size_t room = std::max<std::size_t>(
        static_cast<std::size_t>(std::max(columns, 0)) -
            std::min<std::size_t>(lead.size(), static_cast<std::size_t>(std::max(columns, 0))),
        16);
    bool first = true;
    for (const std::string& piece : ScreenText::wrap(CityView::kind_rule(kind), room)) {
      // As in explain, the rule's further lines start under its first, past blanks as long as the
      // lead.
      lines.push_back((first ? lead : std::string(lead.size(), ' ')) + piece);
      first = false;
    }
  }
  return lines;
}
