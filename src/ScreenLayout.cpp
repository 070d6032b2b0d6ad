#include "ScreenLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include "BuildingKind.h"
#include "CityView.h"
#include "LineEditor.h"
#include "Residential.h"
#include "ScreenGame.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"

namespace {

using Mode = ScreenGame::Mode;

bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Characters, not bytes: a name may hold letters of several bytes.
std::size_t width_of(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char byte) { return !is_continuation(byte); }));
}

// The first `width` characters of the text.
std::string_view first_characters(std::string_view text, std::size_t width) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size(); ++end) {
    if (!is_continuation(text[end]) && count++ == width) {
      break;
    }
  }
  return text.substr(0, end);
}

// The last `width` characters of the text.
std::string_view last_characters(std::string_view text, std::size_t width) {
  const std::size_t total = width_of(text);
  if (total <= width) {
    return text;
  }
  std::size_t start = 0;
  for (std::size_t skipped = 0; start < text.size(); ++start) {
    if (!is_continuation(text[start]) && skipped++ == total - width) {
      break;
    }
  }
  return text.substr(start);
}

// Breaks a text into lines of at most `width` characters, at spaces where it can.
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  width = std::max<std::size_t>(width, 1);
  while (width_of(text) > width) {
    std::string_view head = first_characters(text, width + 1);
    std::size_t cut = head.rfind(' ');
    if (cut == std::string_view::npos || cut == 0) {
      cut = first_characters(text, width).size();
      lines.emplace_back(text.substr(0, cut));
      text.remove_prefix(cut);
    } else {
      lines.emplace_back(text.substr(0, cut));
      text.remove_prefix(cut + 1);
    }
  }
  lines.emplace_back(text);
  return lines;
}

// The terminal's rows being filled: text placed anywhere, each byte with its paint. Control
// characters are drawn as '?', so that no text (a file name, say) can move the terminal's cursor
// or change its modes.
class Canvas {
 public:
  Canvas(int rows, int columns)
      : width(static_cast<std::size_t>(std::max(columns, 0))),
        frame{std::vector<std::string>(static_cast<std::size_t>(std::max(rows, 0))),
              std::vector<std::string>(static_cast<std::size_t>(std::max(rows, 0)))} {}

  int rows() const { return static_cast<int>(frame.lines.size()); }

  // Writes the text from the column on, as far as the row's end.
  void put(int row, int column, std::string_view text, char paint = ScreenLayout::PAINT_PLAIN) {
    if (row < 0 || row >= rows() || column < 0 || static_cast<std::size_t>(column) >= width) {
      return;
    }
    std::string& line = frame.lines[static_cast<std::size_t>(row)];
    std::string& painted = frame.paint[static_cast<std::size_t>(row)];
    // Everything before the column is in single bytes here: only put_line writes longer
    // characters, and it writes the whole row.
    if (line.size() < static_cast<std::size_t>(column)) {
      line.resize(static_cast<std::size_t>(column), ' ');
      painted.resize(static_cast<std::size_t>(column), ScreenLayout::PAINT_PLAIN);
    }
    const std::string_view shown = first_characters(text, width - static_cast<std::size_t>(column));
    const std::size_t start = static_cast<std::size_t>(column);
    if (line.size() < start + shown.size()) {
      line.resize(start + shown.size(), ' ');
      painted.resize(start + shown.size(), ScreenLayout::PAINT_PLAIN);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto byte = static_cast<unsigned char>(shown[i]);
      line[start + i] = byte < 0x20 || byte == 0x7f ? '?' : shown[i];
      painted[start + i] = paint;
    }
  }

  // Writes text already cut to the room it has, whose characters may take two columns or none:
  // the last thing on its row, so that nothing after it needs to know the columns of its bytes.
  void put_wide(int row, int column, std::string_view text) {
    if (row < 0 || row >= rows() || column < 0 || static_cast<std::size_t>(column) >= width) {
      return;
    }
    std::string& line = frame.lines[static_cast<std::size_t>(row)];
    std::string& painted = frame.paint[static_cast<std::size_t>(row)];
    line.resize(static_cast<std::size_t>(column), ' ');
    painted.resize(static_cast<std::size_t>(column), ScreenLayout::PAINT_PLAIN);
    for (const char byte : text) {
      const auto code = static_cast<unsigned char>(byte);
      line += code < 0x20 || code == 0x7f ? '?' : byte;
      painted += ScreenLayout::PAINT_PLAIN;
    }
  }

  // The caret, where the terminal's cursor is shown.
  void place_caret(int row, int column) {
    frame.caret_row = row;
    frame.caret_column = std::min(column, static_cast<int>(width) - 1);
  }

  // The frame, each row without the blanks that end it.
  ScreenFrame finish() && {
    for (std::size_t row = 0; row < frame.lines.size(); ++row) {
      std::string& line = frame.lines[row];
      std::string& painted = frame.paint[row];
      while (!line.empty() && line.back() == ' ' && painted.back() == ScreenLayout::PAINT_PLAIN) {
        line.pop_back();
        painted.pop_back();
      }
    }
    return std::move(frame);
  }

 private:
  std::size_t width;
  ScreenFrame frame;
};

char paint_of(const BuildingKind* kind) {
  if (kind == nullptr) {
    return ScreenLayout::PAINT_PLAIN;
  }
  switch (kind->category) {
    case Building::HEALTH:
      return ScreenLayout::PAINT_HEALTH;
    case Building::REVENUE:
      return ScreenLayout::PAINT_REVENUE;
    case Building::RESIDENTIAL:
      return ScreenLayout::PAINT_HOMES;
  }
  return ScreenLayout::PAINT_PLAIN;
}

// The kinds' map letters in lower case, a space between two: "c h s g e a".
std::string building_keys() {
  std::string keys;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    if (!keys.empty()) {
      keys += ' ';
    }
    keys += ScreenKeys::lower(kind.map_letter);
  }
  return keys;
}

int power_of_ten(int exponent) {
  int power = 1;
  while (exponent-- > 0) {
    power *= 10;
  }
  return power;
}

// The map: a header line per digit of the column numbers, the frame, a row per line with its
// number, the frame again; only the cells in view, with their real numbers.
void draw_map(Canvas& canvas, const ScreenGame& game, const ScreenGeometry::Map& geometry) {
  const City& city = *game.get_city();
  const CityView view(city);
  const City::Coordinates origin = game.get_view_origin();
  const int label = geometry.label_width;
  const auto cells = static_cast<std::size_t>(geometry.view_columns);
  for (int line = 0; line < label; ++line) {
    // The column numbers' digits from the highest place down, blank before the first digit, as
    // the console's map writes the tens.
    const int place = power_of_ten(label - 1 - line);
    std::string header(static_cast<std::size_t>(label + 1), ' ');
    for (int i = 0; i < geometry.view_columns; ++i) {
      const int x = origin.x + i;
      header += x >= place || place == 1 ? static_cast<char>('0' + x / place % 10) : ' ';
    }
    canvas.put(line, 0, header);
  }
  const std::string frame =
      std::string(static_cast<std::size_t>(label), ' ') + "+" + std::string(cells, '-') + "+";
  canvas.put(label, 0, frame);
  const City::Coordinates cursor = game.get_cursor();
  for (int j = 0; j < geometry.view_rows; ++j) {
    const int y = origin.y + j;
    const int row = label + 1 + j;
    std::string number = std::to_string(y);
    canvas.put(row, 0,
               std::string(static_cast<std::size_t>(label) - number.size(), ' ') + number + "|");
    for (int i = 0; i < geometry.view_columns; ++i) {
      const City::Coordinates at{origin.x + i, y};
      const bool under_cursor = at.x == cursor.x && at.y == cursor.y;
      canvas.put(row, label + 1 + i, std::string(1, view.map_cell(at)),
                 under_cursor ? ScreenLayout::PAINT_CURSOR : paint_of(city.get_kind_at(at)));
    }
    canvas.put(row, label + 1 + geometry.view_columns, "|");
  }
  canvas.put(label + 1 + geometry.view_rows, 0, frame);
}

// A status line whose figure is held at a 32-bit limit says so: the figure there is no longer
// the city's true one.
std::string marked_at_limit(const std::string& line) {
  const std::string_view figure = std::string_view(line).substr(line.find_last_of(" $") + 1);
  if (figure == std::to_string(std::numeric_limits<int>::max()) ||
      figure == std::to_string(std::numeric_limits<int>::min())) {
    return line + " (at the limit)";
  }
  return line;
}

// A change as the panel writes it: with its sign.
std::string signed_figure(std::int64_t change) {
  return (change > 0 ? "+" : "") + std::to_string(change);
}

// Under the status: where the city is saved, whether it changed since, and what the next turn
// will really do.
std::vector<std::string> session_lines(const ScreenGame& game) {
  const std::string& name = game.get_file_name();
  const City::NextTurn& next = game.get_next_turn();
  return {
      name.empty() ? "File: not saved yet" : "File: \"" + name + "\"",
      game.has_unsaved_changes() ? "Unsaved changes" : "No unsaved changes",
      "Next turn: population " + signed_figure(next.population_change) + ", budget " +
          signed_figure(next.budget_change),
  };
}

// A building's figures in words: what it adds to the growth rate, its room and inhabitants, its
// growth and its revenue at the next turn; only those it has.
std::string yield_words(const City::Yield& yield, bool home) {
  std::vector<std::string> parts;
  if (home) {
    parts.push_back("room for " + std::to_string(yield.max_population));
    if (yield.population != 0) {
      parts.push_back(std::to_string(yield.population) + " living there");
    }
    parts.push_back("growth " + std::to_string(yield.population_growth) + " next turn");
  } else if (yield.growth_rate_contribution != 0) {
    parts.push_back("growth rate " + std::string(yield.growth_rate_contribution > 0 ? "+" : "") +
                    std::to_string(yield.growth_rate_contribution));
  }
  if (yield.revenue != 0 || (!home && yield.growth_rate_contribution == 0)) {
    parts.push_back("$" + std::to_string(yield.revenue) + " next turn");
  }
  std::string words;
  for (const std::string& part : parts) {
    words += (words.empty() ? "" : ", ") + part;
  }
  return words;
}

// Under the cell's information: on an empty cell, what each kind would do there, with its price
// and whether the budget pays it; on a building, what demolishing it would take away. The city
// reckons both by its own rules.
std::vector<std::string> outlook_lines(const City& city, const City::Coordinates& at) {
  std::vector<std::string> lines;
  if (const BuildingKind* there = city.get_kind_at(at)) {
    lines.push_back("Demolishing takes away: " +
                    yield_words(city.yield_at(at), there->category == Building::RESIDENTIAL));
    return lines;
  }
  lines.emplace_back("Built here:");
  for (const BuildingKind& kind : BuildingKind::ALL) {
    std::string line = std::string(1, ScreenKeys::lower(kind.map_letter)) + " " +
                       std::string(kind.name) + " $" + std::to_string(kind.price) + ": " +
                       yield_words(city.preview(kind, at), kind.category == Building::RESIDENTIAL);
    if (!city.can_construct(kind.type)) {
      line += " (budget too low)";
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Beside the map: the status, then the cell under the cursor and its building's information,
// each line broken to the room there is.
void draw_panel(Canvas& canvas, const ScreenGame& game, int left, int bottom, int columns) {
  const City& city = *game.get_city();
  const CityView view(city);
  std::vector<std::string> lines;
  for (const std::string& line : view.status_lines(game.get_outlook())) {
    lines.push_back(marked_at_limit(line));
  }
  for (std::string& line : session_lines(game)) {
    lines.push_back(std::move(line));
  }
  lines.emplace_back();
  std::ostringstream cell;
  cell << "At " << game.get_cursor() << ':';
  lines.push_back(cell.str());
  // The console's words for an empty cell speak of a building looked for; here the cell is simply
  // seen to be empty.
  std::ostringstream empty;
  empty << "Empty cell " << game.get_cursor();
  const std::string text = city.get_kind_at(game.get_cursor()) == nullptr
                               ? empty.str()
                               : view.information(game.get_cursor(), game.shows_long_information());
  std::string_view information = text;
  while (true) {
    const std::size_t end = information.find('\n');
    lines.emplace_back(information.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    information.remove_prefix(end + 1);
  }
  lines.emplace_back();
  for (std::string& line : outlook_lines(city, game.get_cursor())) {
    lines.push_back(std::move(line));
  }
  const auto room = static_cast<std::size_t>(std::max(columns - left, 1));
  int row = 0;
  for (const std::string& line : lines) {
    for (const std::string& piece : wrap(line, room)) {
      if (row < bottom) {
        canvas.put(row++, left, piece);
      }
    }
  }
}

// The chart of the city's turns, over every row above the hint line.
void draw_chart(Canvas& canvas, const ScreenGame& game, int rows, int columns) {
  int row = 0;
  for (const std::string& line : game.get_chart().lines(columns, rows, game.is_utf8())) {
    canvas.put(row++, 0, line);
  }
}

std::string hints_of(const ScreenGame& game, int columns) {
  switch (game.get_mode()) {
    case Mode::START:
      return "n new city  l load a city  ? help  q quit";
    case Mode::PLAY:
      return ScreenLayout::map_hints(columns);
    case Mode::ASK:
      return "Enter accepts  Esc cancels  arrows Home End move  ^U ^W ^K erase";
    case Mode::QUIT_QUESTION:
      return "y saves, then quits  n quits without saving  Esc goes back";
    case Mode::HELP:  // the help writes its own
      return "";
    case Mode::CHART:
      return "Any key goes back to the map";
    case Mode::DONE:
      break;
  }
  return {};
}

// The question and the answer typed so far, with the caret where it stands in the answer. The
// answer scrolls by display columns, so that wide characters and combining marks sit where the
// terminal draws them; a question too long to leave the answer room is shown by its end.
void draw_prompt(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  // The answer keeps at least this many columns, as far as the terminal has them.
  constexpr int LEAST_ANSWER_ROOM = 20;
  const int room = std::max(columns - 1, 1);
  const std::string prompt = game.get_prompt();
  const int prompt_width =
      std::min(static_cast<int>(width_of(prompt)), std::max(room - LEAST_ANSWER_ROOM, 0));
  const std::string_view shown_prompt =
      last_characters(prompt, static_cast<std::size_t>(prompt_width));
  const LineEditor::View answer = game.answer_view(std::max(room - prompt_width, 1));
  canvas.put(row, 0, shown_prompt);
  canvas.put_wide(row, prompt_width, answer.text);
  canvas.place_caret(row, prompt_width + answer.caret_column);
}

// The message line: the question being asked; or the question before quitting; or the last
// message. (The reason an answer was refused shows on the hint line while the question stays.)
void draw_message(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  if (game.get_mode() == Mode::ASK) {
    draw_prompt(canvas, game, row, columns);
  } else if (game.get_mode() == Mode::QUIT_QUESTION) {
    canvas.put(row, 0, "Save before quitting? (y/n/Esc)");
  } else {
    canvas.put(row, 0, game.get_message(),
               game.message_is_refusal() ? ScreenLayout::PAINT_REFUSAL : ScreenLayout::PAINT_PLAIN);
  }
}

// The help, from its first line in view; the last row says how to scroll it when it does not
// fit, and how to leave it.
void draw_help(Canvas& canvas, const ScreenGame& game, int rows, int columns) {
  const std::vector<std::string> lines = ScreenLayout::help_lines(columns);
  const int room = std::max(rows - 1, 1);
  const int count = static_cast<int>(lines.size());
  const int top = game.help_top_within(count, room);
  for (int row = 0; row < room && top + row < count; ++row) {
    canvas.put(row, 0, lines[static_cast<std::size_t>(top + row)]);
  }
  if (count <= room) {
    canvas.put(rows - 1, 0, "Any key goes back");
    return;
  }
  const int last = std::min(top + room, count);
  canvas.put(rows - 1, 0,
             "Lines " + std::to_string(top + 1) + "-" + std::to_string(last) + " of " +
                 std::to_string(count) + "  arrows PgUp PgDn scroll  other keys go back");
}

void draw_start(Canvas& canvas) {
  const std::vector<std::string_view> lines{
      "City",
      "",
      "A turn-based city-building game.",
      "",
      "  n  found a new city",
      "  l  load a saved city",
      "  ?  the keys, the buildings and how a city grows",
      "  q  quit",
  };
  int row = 0;
  for (const std::string_view line : lines) {
    canvas.put(row++, 0, line);
  }
}

}  // namespace

ScreenFrame ScreenLayout::compose(const ScreenGame& game) {
  const int rows = game.get_rows();
  const int columns = game.get_columns();
  Canvas canvas(rows, columns);
  if (!game.fits()) {
    canvas.put(0, 0, "The terminal is too small.");
    canvas.put(1, 0,
               std::to_string(columns) + " x " + std::to_string(rows) + ", needs " +
                   std::to_string(ScreenGeometry::MIN_COLUMNS) + " x " +
                   std::to_string(ScreenGeometry::MIN_ROWS));
    // Quitting still works, and says what it asks where there is a line for it.
    const bool quitting = game.get_mode() == Mode::QUIT_QUESTION || game.saves_before_quitting();
    if (quitting) {
      draw_message(canvas, game, 2, columns);
    } else {
      canvas.put(2, 0, "q quits");
    }
    return std::move(canvas).finish();
  }
  const bool on_map = game.get_city() != nullptr && game.get_mode() != Mode::START;
  if (game.get_mode() == Mode::HELP) {
    draw_help(canvas, game, rows, columns);
  } else if (game.get_mode() == Mode::CHART) {
    draw_chart(canvas, game, rows - 1, columns);
  } else if (on_map) {
    const ScreenGeometry::Map geometry =
        ScreenGeometry::map(game.get_city()->get_grid_size(), rows, columns);
    draw_map(canvas, game, geometry);
    draw_panel(canvas, game, geometry.label_width + geometry.view_columns + 4, rows - 2, columns);
  } else {
    draw_start(canvas);
  }
  if (game.get_mode() != Mode::HELP && game.get_mode() != Mode::CHART) {
    draw_message(canvas, game, rows - 2, columns);
  }
  if (game.get_mode() == Mode::ASK && !game.get_message().empty()) {
    // A refused answer stays to be mended, with the reason below it.
    canvas.put(rows - 1, 0, game.get_message(), ScreenLayout::PAINT_REFUSAL);
  } else if (game.get_mode() != Mode::HELP) {
    canvas.put(rows - 1, 0, hints_of(game, columns));
  }
  return std::move(canvas).finish();
}

std::string ScreenLayout::map_hints(int columns) {
  std::vector<const ScreenKeys::Command*> commands;
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    if (!command.hint.empty()) {
      commands.push_back(&command);
    }
  }
  // The two a newcomer needs most are never dropped.
  auto kept_always = [](const ScreenKeys::Command* command) {
    return command->action == ScreenKeys::Action::HELP ||
           command->action == ScreenKeys::Action::QUIT;
  };
  bool prices = true;
  bool kinds = true;
  while (true) {
    std::string hints;
    if (kinds) {
      for (const BuildingKind& kind : BuildingKind::ALL) {
        hints += ScreenKeys::lower(kind.map_letter);
        if (prices) {
          hints += "$" + std::to_string(kind.price);
        }
        hints += ' ';
      }
      hints += "build";
    }
    for (const ScreenKeys::Command* command : commands) {
      if (!hints.empty()) {
        hints += "  ";
      }
      hints.append(1, command->key).append(" ").append(command->hint);
    }
    if (static_cast<long>(hints.size()) <= static_cast<long>(columns)) {
      return hints;
    }
    if (prices) {
      prices = false;
      continue;
    }
    const auto dropped =
        std::find_if(commands.rbegin(), commands.rend(),
                     [&](const ScreenKeys::Command* c) { return !kept_always(c); });
    if (dropped != commands.rend()) {
      commands.erase(std::next(dropped).base());
      continue;
    }
    if (kinds) {
      kinds = false;
      continue;
    }
    return hints;
  }
}

namespace {

// A term and what it means, the meaning broken to the width beside the term.
void explain(std::vector<std::string>& lines, std::string term, std::string_view meaning,
             std::size_t term_width, int columns) {
  term.insert(0, "  ");
  term.resize(std::max(term.size() + 1, term_width), ' ');
  const std::size_t room = std::max<std::size_t>(
      static_cast<std::size_t>(std::max(columns, 0)) -
          std::min(term.size(), static_cast<std::size_t>(std::max(columns, 0))),
      16);
  bool first = true;
  for (const std::string& piece : wrap(meaning, room)) {
    lines.push_back((first ? term : std::string(term.size(), ' ')) + piece);
    first = false;
  }
}

}  // namespace

std::vector<std::string> ScreenLayout::help_lines(int columns) {
  // Where the keys' descriptions start.
  constexpr std::size_t KEY_WIDTH = 17;
  // The kinds' letters take the room of a key, and more when there are many of them.
  std::string building = "  " + building_keys();
  building.resize(std::max(KEY_WIDTH, building.size() + 2), ' ');
  std::vector<std::string> lines{
      "Keys",
      "  arrow keys     move the cursor a cell",
      "  PgUp PgDn      move it a screenful up or down",
      "  Home End       move it to the first or the last column",
      building + "build that kind at the cursor (either case)",
  };
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    std::string line = "  ";
    line += command.key;
    line.resize(KEY_WIDTH, ' ');
    lines.push_back(line.append(command.help));
  }
  lines.emplace_back("  F1             show this help, as ? does");
  lines.emplace_back("  a click        move the cursor to the cell");
  lines.emplace_back("  the wheel      scroll the map up or down");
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
  lines.emplace_back("How a home grows");
  std::string homes = CityView::any_kind_of(Building::RESIDENTIAL);
  homes.front() = 'A';
  const std::string gold_mine(KindFacts::of(Building::GOLD_MINE).name);
  for (const std::string& piece :
       wrap(homes + " grows only beside " + CityView::any_kind_of(Building::HEALTH) +
                ": at each turn it gains the growth rate x (health neighbours - " + gold_mine +
                " neighbours) / " + std::to_string(Residential::GROWTH_DIVISOR) + ". A " +
                gold_mine +
                " beside it holds it back, and no home grows past its capacity. A building's "
                "neighbours are the cells left, right, above and below it.",
            static_cast<std::size_t>(std::max(columns - 2, 16)))) {
    lines.push_back("  " + piece);
  }
  lines.emplace_back();

  lines.emplace_back("Buildings        price  what it does");
  constexpr std::size_t NAME_WIDTH = 12;
  constexpr std::size_t PRICE_WIDTH = 5;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    std::string name(kind.name);
    name.resize(std::max(name.size(), NAME_WIDTH), ' ');
    std::string price = std::to_string(kind.price);
    price.insert(0, 1, '$');
    price.insert(0, PRICE_WIDTH - std::min(price.size(), PRICE_WIDTH), ' ');
    const std::string lead = "  " + std::string(1, kind.map_letter) + "  " + name + price + "  ";
    // On a terminal too narrow for the lead, the rule still gets a little room, and is cut.
    const std::size_t room = std::max<std::size_t>(
        static_cast<std::size_t>(std::max(columns, 0)) -
            std::min<std::size_t>(lead.size(), static_cast<std::size_t>(std::max(columns, 0))),
        16);
    bool first = true;
    for (const std::string& piece : wrap(CityView::kind_rule(kind), room)) {
      lines.push_back((first ? lead : std::string(lead.size(), ' ')) + piece);
      first = false;
    }
  }
  return lines;
}

bool ScreenLayout::wants_colour(const char* no_color, const char* term) {
  const bool colour_refused = no_color != nullptr && no_color[0] != '\0';
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return !colour_refused && !dumb;
}
