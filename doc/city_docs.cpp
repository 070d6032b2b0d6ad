// Writes the lists of the README and of the manual page from the game's own tables: the kinds of
// building (name, letter, price, code and rule), the console's main menu and the full screen's
// keys. Each list stands between two markers that the rendered page does not show:
//
//   README.md       <!-- begin NAME (written by doc/city_docs.cpp) --> ... <!-- end NAME -->
//   doc/city.6.in   .\" begin NAME (written by doc/city_docs.cpp)  ...  .\" end NAME
//
// Everything outside the markers is the docs' own prose, which this program leaves alone.
//
// Usage: city_docs SOURCES          rewrites the lists in SOURCES/README.md and
// SOURCES/doc/city.6.in
//        city_docs --check SOURCES  changes nothing, and fails naming each list that differs
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BuildingKind.h"
#include "CityHistory.h"
#include "CityView.h"
#include "GameEngine.h"
#include "HintLine.h"
#include "ScreenGame.h"
#include "ScreenKeys.h"

namespace {

// How a command's phrase reaches the page: "build a Clinic, Hospital ... or Apartment".
std::string listed(const std::vector<std::string>& items, std::string_view comma,
                   std::string_view last_comma) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += i == 0 ? "" : i + 1 == items.size() ? last_comma : comma;
    text += items[i];
  }
  return text;
}

std::vector<std::string> kind_names() {
  std::vector<std::string> names;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    names.emplace_back(kind.name);
  }
  return names;
}

std::string key_of(const BuildingKind& kind) {
  return std::string(1, ScreenKeys::lower(kind.map_letter));
}

// The words of the docs for each command of the map, which its row in ScreenKeys::COMMANDS does
// not hold: the keys that do it too, and what it does, in a line of the README's list and on the
// manual page (as roff lines), which tells the whole of it. No default: a new action without its
// words here does not build.
struct CommandWords {
  std::string_view also;
  std::string readme;
  std::string man;
};

// The words of a command key: those written here where a key needs more than its row of the key
// table says, and otherwise its line of the help, so that a new key needs no words of its own.
CommandWords words_of(const ScreenKeys::Command& command) {
  using Action = ScreenKeys::Action;
  switch (command.action) {
    case Action::UNDO:
      return {"",
              "undo the last build, demolition or turn, budget and turn included (at least the "
              "last " +
                  std::to_string(CityHistory::MIN_ACTIONS) + " actions and the last " +
                  std::to_string(CityHistory::MIN_TURNS) + " turns)",
              "undo the last build, demolition or turn; the city is exactly as it was\n"
              "before it, budget and turn included.\n"
              "At least the last " +
                  std::to_string(CityHistory::MIN_ACTIONS) + " actions and the last " +
                  std::to_string(CityHistory::MIN_TURNS) + " turns can be undone."};
    case Action::REDO:
      return {"", "redo what was undone",
              "redo what was undone; a new build, demolition or turn forgets what could\n"
              "have been redone."};
    case Action::INFORMATION:
      return {"", "show or hide the long information of the building under the cursor",
              "show or hide the long information."};
    case Action::CHART:
      return {"",
              "the chart of the population, budget and revenue of every turn of this session; "
              "Left and Right pick a turn, any other key goes back",
              "show the chart of every turn since the city was founded or loaded in this\n"
              "session, a column a turn: the population and the budget each turn began with,\n"
              "and the revenue it brought when it was played (the status's Revenue is what\n"
              "the turn in play will bring).\n"
              "The chart is not saved with the city; it is drawn in block characters in a\n"
              "UTF-8 locale and in ASCII otherwise.\n"
              "Left and Right pick a turn, Home and End the first and the last; the picked\n"
              "turn's figures head the bars, marked where held at the 32-bit limit.\n"
              "Any other key goes back."};
    case Action::SAVE:
      return {"",
              "save: the name is asked on the message line, offering the last one (Enter "
              "accepts, Esc cancels); the game asks before it replaces another file than the "
              "city's own",
              "save: the name is asked on the message line, offering the last one; the whole\n"
              "line is the name, spaces included; Enter accepts, Esc cancels.\n"
              "Where another file than the city's own has that name, the game first asks\n"
              "whether to replace it (\"FILE exists. Replace it? (y/n)\"); anything but\n"
              ".B y\n"
              "goes back to the name."};
    case Action::JUMP:
      return {"", "jump to a cell, typed as `x y`", "jump to a cell, typed as\n.IR \"x y\" ."};
    case Action::HELP:
      return {"F1",
              "the help: the keys, what each status figure means, how a home grows and each "
              "kind's rule; on the start screen too",
              "show the help: the keys, a question's keys, what each status figure means, how\n"
              "a home grows, and each kind's letter, price and rule.\n"
              "The arrows, PgUp, PgDn, Home and End scroll it where it does not fit; any\n"
              "other key goes back.\n"
              "It opens from the start screen too."};
    case Action::QUIT:
      return {"",
              "quit; a city changed since it was loaded or saved first asks \"Save before "
              "quitting? (y/n/Esc)\"",
              "quit; a city changed since it was loaded or saved first asks whether to save\n"
              "it\n"
              ".RB ( y\n"
              "saves and quits,\n"
              ".B n\n"
              "quits, Esc goes back)."};
    default:
      return {"", std::string(command.help), std::string(command.help) + "."};
  }
}

// What a kind does, by the rule of its category with the kind's number, in the README's words.
std::string readme_rule(const BuildingKind& kind) {
  const std::string number = std::to_string(kind.rule_number);
  std::string rule;
  switch (kind.category) {
    case Building::HEALTH:
      rule = "adds " + number + " / (1 + neighbouring health buildings) to the growth rate";
      break;
    case Building::REVENUE:
      rule = kind.rule_number == 1
                 ? "earns the city's population plus its neighbours' population"
                 : "earns " + number + " × (the city's population plus its neighbours' population)";
      break;
    case Building::RESIDENTIAL:
      rule = "holds up to " + number + " × (1 + neighbouring homes) inhabitants";
      break;
  }
  return rule + std::string(kind.rule_note);
}

// The same on the manual page.
std::string man_rule(const BuildingKind& kind) {
  const std::string number = std::to_string(kind.rule_number);
  std::string rule;
  switch (kind.category) {
    case Building::HEALTH:
      rule =
          "adds " + number + " to the city's growth rate, less for each health building beside it";
      break;
    case Building::REVENUE:
      rule = kind.rule_number == 1
                 ? "earns the city's population plus that of its neighbours every turn"
                 : "earns " + number +
                       " \\(mu (the city's population plus that of its neighbours) every turn";
      break;
    case Building::RESIDENTIAL:
      rule = "holds up to " + number + " inhabitants, more for each home beside it";
      break;
  }
  return rule + std::string(kind.rule_note) + ".";
}

// A word in bold on the manual page, quoted when it holds a blank: `"Silver Mine"`.
std::string roff_word(std::string_view word) {
  if (word.find(' ') == std::string_view::npos) {
    return std::string(word);
  }
  // Appended piece by piece: g++ 12 at -O2 wrongly warns of an overlapping copy in a chain of
  // `+` that begins with a literal.
  std::string quoted(1, '"');
  quoted += word;
  quoted += '"';
  return quoted;
}

// The README's words for each option of the console's main menu, by its label. Two options with
// the same words share a row.
const std::map<std::string, std::pair<std::string, std::string>, std::less<>>& option_words() {
  static const std::map<std::string, std::pair<std::string, std::string>, std::less<>> words{
      {"Construct a Building",
       {"Construct a building: choose its kind, then its cell as `x y` (column, row, from 0)",
        "construct a building: choose its kind, then its cell as\n.I x y\n"
        "(column and row, counted from 0);"}},
      {"Demolish a Building",
       {"Demolish the building at a cell (nothing is refunded)",
        "demolish the building at a cell (nothing is refunded);"}},
      {"Show Building Short Info",
       {"Show a building's short or long information",
        "show a building's short or long information;"}},
      {"Show Building Long Info",
       {"Show a building's short or long information",
        "show a building's short or long information;"}},
      {"Show City Status",
       {"Show the city's status: turn, budget, revenue, population and how it will change",
        "show the city's status: turn, budget, revenue, population and its change;"}},
      {"Show City Map",
       {"Show the city map, one letter per building", "show the map, one letter per building;"}},
      {"Go to Next Turn", {"Go to the next turn", "go to the next turn;"}},
      {"Save Game", {"Save the game to a file", "save the city to a file;"}},
      {"Quit", {"Quit", "quit."}},
  };
  return words;
}

// The main menu's options as rows: the numbers that share their words, and the words (README's,
// manual page's). An option without words here cannot be written.
struct OptionRow {
  std::vector<int> numbers;
  std::string readme;
  std::string man;
};

// The number of a menu's line, "3. Show ...", and where its label starts; nothing for a line that
// is no option.
std::optional<std::pair<int, std::size_t>> option_number(const std::string& line) {
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || line.compare(digits, 2, ". ") != 0) {
    return std::nullopt;
  }
  return std::pair{std::stoi(line.substr(0, digits)), digits + 2};
}

std::vector<OptionRow> option_rows() {
  std::vector<OptionRow> rows;
  std::istringstream menu(GameEngine::main_menu_text());
  std::string line;
  while (std::getline(menu, line)) {
    const auto option = option_number(line);
    if (!option) {
      continue;
    }
    const std::string label = line.substr(option->second);
    const auto words = option_words().find(label);
    if (words == option_words().end()) {
      throw std::runtime_error("the main menu's option \"" + label +
                               "\" has no words in option_words");
    }
    const int number = option->first;
    if (!rows.empty() && rows.back().readme == words->second.first) {
      rows.back().numbers.push_back(number);
    } else {
      rows.push_back({{number}, words->second.first, words->second.second});
    }
  }
  return rows;
}

// A list's text, given what stands between its markers now (for the lists that mend a part of
// a block written by hand, such as an example).
using Writer = std::string (*)(const std::string& now);

struct List {
  std::string_view name;
  Writer write;
};

// README.md ------------------------------------------------------------------------------------

// The README's lines are at most this many characters.
constexpr std::size_t README_WIDTH = 100;

// The characters of UTF-8 text: the bytes that begin one.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

// Whether a word at the start of a line would begin a block of its own in Markdown (a list, a
// quote, a heading, a table's row, a rule), rather than go on with the item it belongs to.
bool begins_a_block(std::string_view word) {
  if (word.empty()) {
    return false;
  }
  const std::size_t digits = word.find_first_not_of("0123456789");
  const bool numbered = digits != 0 && digits != std::string_view::npos &&
                        digits + 1 == word.size() && (word[digits] == '.' || word[digits] == ')');
  return numbered || word.find_first_not_of("-+*=_") == std::string_view::npos ||
         std::string_view("#>|").find(word.front()) != std::string_view::npos;
}

// An item of a Markdown list: "- " and the text, broken between words into lines of at most
// README_WIDTH characters, each line after the first indented to stay in the item. A word that
// would begin a block of its own at the start of a line takes the word before it along.
std::string list_item(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream split{std::string(text)};
  for (std::string word; split >> word;) {
    words.push_back(word);
  }
  std::vector<std::vector<std::string>> lines{{}};
  std::size_t width = 2;  // "- ", and "  " on the lines after the first
  for (const std::string& word : words) {
    const std::size_t more = (lines.back().empty() ? 0 : 1) + characters(word);
    if (!lines.back().empty() && width + more > README_WIDTH) {
      lines.emplace_back();
      width = 2;
      if (begins_a_block(word) && lines[lines.size() - 2].size() > 1) {
        lines.back().push_back(lines[lines.size() - 2].back());
        lines[lines.size() - 2].pop_back();
        width += characters(lines.back().back());
      }
    }
    width += (lines.back().empty() ? 0 : 1) + characters(word);
    lines.back().push_back(word);
  }
  std::string item;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    item += line == 0 ? "- " : "  ";
    item += listed(lines[line], " ", " ") + "\n";
  }
  return item;
}

// Each list is followed by a blank line, which ends it before the end marker.
std::string readme_kinds(const std::string&) {
  std::string text = "\n";
  for (const BuildingKind& kind : BuildingKind::ALL) {
    text += list_item("**" + std::string(kind.name) + "** (" + std::string(1, kind.map_letter) +
                      ", $" + std::to_string(kind.price) + "): " + readme_rule(kind));
  }
  return text + "\n";
}

// The construction menu inside the example session: the lines that show it, as the game prints
// them.
std::string readme_example_menu(const std::string& now) {
  std::string menu;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    menu += CityView::building_menu_label(kind) + "\n";
  }
  // The first run of lines such as "1. Clinic (C)", an option that ends with a letter in brackets.
  const auto is_kind_line = [&](std::size_t at, std::size_t end) {
    const std::string line = now.substr(at, end - at);
    return option_number(line) && line.size() > 4 && line.ends_with(")") &&
           line[line.size() - 4] == ' ' && line[line.size() - 3] == '(' &&
           line[line.size() - 2] >= 'A' && line[line.size() - 2] <= 'Z';
  };
  std::size_t first = std::string::npos;
  std::size_t last = std::string::npos;
  for (std::size_t at = 0; at < now.size();) {
    const std::size_t end = std::min(now.find('\n', at), now.size());
    if (is_kind_line(at, end)) {
      first = first == std::string::npos ? at : first;
      last = std::min(end + 1, now.size());
    } else if (first != std::string::npos) {
      break;
    }
    at = end + 1;
  }
  if (first == std::string::npos) {
    throw std::runtime_error("no construction menu in this example");
  }
  return now.substr(0, first) + menu + now.substr(last);
}

// The hint line at the foot of the full screen's example, on its 80 columns.
std::string readme_example_hints(const std::string& now) {
  const std::size_t fence = now.rfind("\n```");
  const std::size_t line = fence == std::string::npos ? fence : now.rfind('\n', fence - 1);
  if (line == std::string::npos) {
    throw std::runtime_error("no hint line in this example");
  }
  return now.substr(0, line + 1) + HintLine::map_hints(80) + now.substr(fence);
}

// The keys in short; the manual page tells the whole of each.
std::string readme_keys(const std::string&) {
  std::string text = "\n";
  text += list_item(
      "arrow keys: move the cursor, ten cells with Shift or Ctrl; PgUp and PgDn a screenful, Home "
      "and End to the ends of the row; on the keypad, 8 2 4 6 as the arrows and 7 9 1 3 "
      "diagonally");
  std::vector<std::string> keys;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    keys.emplace_back(1, '`');
    keys.back() += key_of(kind);
    keys.back() += '`';
  }
  text += list_item(listed(keys, " ", " ") + ": build a " + listed(kind_names(), ", ", " or ") +
                    " at the cursor (either case)");
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    const CommandWords words = words_of(command);
    // Appended piece by piece: g++ 12 at -O2 wrongly warns of an overlapping copy in a chain of
    // `+` that begins with a literal.
    std::string item(1, '`');
    item += command.key;
    item += '`';
    if (!words.also.empty()) {
      item += " or ";
      item += words.also;
    }
    item += ": ";
    item += words.readme;
    text += list_item(item);
  }
  text += list_item(
      "Ctrl-C: as `q`; a second Ctrl-C at the question quits without saving; in a question, it "
      "cancels the question only");
  text += list_item("a click: moves the cursor to the cell; the wheel scrolls the map three rows");
  text += list_item(
      "in a question: Left, Right, Home (Ctrl-A) and End (Ctrl-E) move the caret; Backspace, "
      "Delete, Ctrl-U, Ctrl-K and Ctrl-W erase; an answer holds up to " +
      std::to_string(ScreenGame::ANSWER_LIMIT) + " bytes");
  text += list_item("any other key: says \"No such key: ? shows the keys\"");
  return text + "\n";
}

std::string readme_menu(const std::string&) {
  const std::vector<OptionRow> rows = option_rows();
  std::string text = "\n| option | action |\n|---|---|\n";
  for (const OptionRow& row : rows) {
    std::vector<std::string> numbers;
    for (int number : row.numbers) {
      numbers.push_back(std::to_string(number));
    }
    text += "| " + listed(numbers, ", ", ", ") + " | " + row.readme + " |\n";
  }
  return text + "\n";
}

// A list written inside a line of prose keeps the line break that follows its begin marker, so
// that the marker can end a line of the README rather than take it past its width.
std::string after_line_break(const std::string& now, const std::string& text) {
  return (now.starts_with('\n') ? "\n" : "") + text;
}

// "1 Clinic to 6 Apartment": the first and the last code of the save file.
std::string readme_codes(const std::string& now) {
  const BuildingKind& first = BuildingKind::ALL.front();
  const BuildingKind& last = BuildingKind::ALL.back();
  return after_line_break(now, std::to_string(first.type) + " " + std::string(first.name) + " to " +
                                   std::to_string(last.type) + " " + std::string(last.name));
}

std::string homes(const std::string& now) {
  return after_line_break(now, CityView::any_kind_of(Building::RESIDENTIAL));
}

// doc/city.6.in --------------------------------------------------------------------------------

std::string man_kinds(const std::string&) {
  std::string text = "\n";
  for (const BuildingKind& kind : BuildingKind::ALL) {
    text += ".TP\n.BR " + roff_word(kind.name) + " \" (" + std::string(1, kind.map_letter) + "), " +
            std::to_string(kind.price) + "\"\n" + man_rule(kind) + "\n";
  }
  return text;
}

// The keys that build and the command keys, among the paragraphs of the other keys.
std::string man_keys(const std::string&) {
  std::vector<std::string> keys;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    keys.push_back(key_of(kind));
  }
  std::string text = "\n.TP\n.BR " + listed(keys, " \", \" ", " \", \" ") + "\nbuild a " +
                     listed(kind_names(), ", ", " or ") + " at the\ncursor (either case).\n";
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    const CommandWords words = words_of(command);
    text += ".TP\n";
    text += words.also.empty()
                ? ".B " + std::string(1, command.key)
                : ".BR " + std::string(1, command.key) + " \" or " + std::string(words.also) + "\"";
    text += "\n" + words.man + "\n";
  }
  return text;
}

std::string man_menu(const std::string&) {
  const std::vector<OptionRow> rows = option_rows();
  std::string text = "\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> numbers;
    for (int number : rows[i].numbers) {
      numbers.push_back(std::to_string(number));
    }
    text += ".TP\n";
    text += numbers.size() == 1 ? ".B " + numbers.front()
                                : ".BR " + listed(numbers, " \", \" ", " \", \" ");
    text += "\n" + rows[i].man + "\n";
    // The options follow each other without a blank line between them.
    if (i == 0) {
      text += ".PD 0\n";
    }
  }
  return text + ".PD\n";
}

// "(1 Clinic, 2 Hospital, ...)": every code of the save file, with its kind.
std::string man_codes(const std::string&) {
  std::vector<std::string> codes;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    codes.push_back(std::to_string(kind.type) + " " + std::string(kind.name));
  }
  return "\n(" + listed(codes, ", ", ", ") + "),\nfollowed, for " +
         CityView::any_kind_of(Building::RESIDENTIAL) + ",\n";
}

// A file of the docs and its lists.
struct Page {
  std::string_view file;
  std::string_view begin_open;
  std::string_view begin_close;
  std::string_view end_open;
  std::string_view end_close;
  std::vector<List> lists;
};

const std::vector<Page>& pages() {
  static const std::vector<Page> all{
      {"README.md",
       "<!-- begin ",
       " (written by doc/city_docs.cpp) -->",
       "<!-- end ",
       " -->",
       {{"menu", readme_menu},
        {"kinds", readme_kinds},
        {"example menu", readme_example_menu},
        {"example hints", readme_example_hints},
        {"keys", readme_keys},
        {"codes", readme_codes},
        {"homes", homes}}},
      {"doc/city.6.in",
       ".\\\" begin ",
       " (written by doc/city_docs.cpp)",
       ".\\\" end ",
       "",
       {{"menu", man_menu}, {"kinds", man_kinds}, {"keys", man_keys}, {"codes", man_codes}}},
  };
  return all;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The page with each list written anew; `differ` gets the names of the lists that changed and
// `errors` what could not be done (a list whose markers are missing, or not in pairs).
std::string rewritten(const Page& page, const std::string& text, std::vector<std::string>& differ,
                      std::vector<std::string>& errors) {
  std::string result = text;
  for (const List& list : page.lists) {
    const std::string begin =
        std::string(page.begin_open) + std::string(list.name) + std::string(page.begin_close);
    const std::string end =
        std::string(page.end_open) + std::string(list.name) + std::string(page.end_close);
    const std::size_t at = result.find(begin);
    const std::size_t from = at == std::string::npos ? at : at + begin.size();
    const std::size_t to = at == std::string::npos ? at : result.find(end, from);
    if (to == std::string::npos) {
      errors.push_back(std::string(page.file) + ": no list \"" + std::string(list.name) +
                       "\"; its markers are \"" + begin + "\" and \"" + end + "\"");
      continue;
    }
    if (result.find(begin, to) != std::string::npos) {
      errors.push_back(std::string(page.file) + ": the list \"" + std::string(list.name) +
                       "\" is there twice");
      continue;
    }
    const std::string now = result.substr(from, to - from);
    std::string written;
    try {
      written = list.write(now);
    } catch (const std::runtime_error& error) {
      errors.push_back(std::string(page.file) + ": the list \"" + std::string(list.name) +
                       "\" cannot be written: " + error.what());
      continue;
    }
    if (written != now) {
      differ.push_back(std::string(list.name));
      result.replace(from, to - from, written);
    }
  }
  // A marker that names no list of this program: a list renamed or removed here.
  std::size_t at = 0;
  while ((at = result.find(page.begin_open, at)) != std::string::npos) {
    at += page.begin_open.size();
    const std::size_t close = result.find(page.begin_close, at);
    if (close == std::string::npos || result.find('\n', at) < close) {
      continue;  // words that only begin as a marker does
    }
    const std::string name = result.substr(at, close - at);
    bool known = false;
    for (const List& list : page.lists) {
      known = known || list.name == name;
    }
    if (!known) {
      errors.push_back(std::string(page.file) +
                       ": a marker names no list that this program writes: " +
                       result.substr(at - page.begin_open.size(), 60));
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool check = !arguments.empty() && arguments.front() == "--check";
  if (arguments.size() != (check ? 2u : 1u)) {
    std::cerr << "Usage: city_docs [--check] SOURCES\n"
                 "Writes the lists of SOURCES/README.md and SOURCES/doc/city.6.in from the game's "
                 "tables;\nwith --check, changes nothing and fails where a list differs.\n";
    return 2;
  }
  const std::string sources = arguments.back();
  bool failed = false;
  for (const Page& page : pages()) {
    const std::string path = sources + "/" + std::string(page.file);
    const std::optional<std::string> text = read_file(path);
    if (!text) {
      std::cerr << "city_docs: cannot read " << path << "\n";
      failed = true;
      continue;
    }
    std::vector<std::string> differ;
    std::vector<std::string> errors;
    const std::string written = rewritten(page, *text, differ, errors);
    for (const std::string& error : errors) {
      std::cerr << "city_docs: " << error << "\n";
    }
    failed = failed || !errors.empty();
    if (differ.empty() || !errors.empty()) {
      continue;
    }
    std::string names;
    for (const std::string& name : differ) {
      names += (names.empty() ? "\"" : ", \"") + name + "\"";
    }
    if (check) {
      const bool one = differ.size() == 1;
      std::cerr << page.file << (one ? ": the list " : ": the lists ") << names
                << (one ? " is" : " are")
                << " not as the game's tables write them. Write the lists again with\n"
                   "  cmake --build --preset dev --target docs\n"
                   "(or BUILD/doc/city_docs SOURCES) and read the diff.\n";
      failed = true;
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << written;
    out.close();
    if (!out) {
      std::cerr << "city_docs: cannot write " << path << "\n";
      failed = true;
      continue;
    }
    std::cout << page.file << ": wrote " << names << "\n";
  }
  return failed ? 1 : 0;
}
