#include "ScreenLayout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "BuildingKind.h"
#include "CitySession.h"
#include "CityView.h"
#include "LineEditor.h"
#include "Residential.h"
#include "ScreenGame.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"
#include "TurnChart.h"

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
  void put_wide(int row, int column, std::string_view text,
                char paint = ScreenLayout::PAINT_PLAIN) {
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
      painted += paint;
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

// A line that quotes a name, whole where it fits `width` columns; otherwise with the name cut in
// the middle, its beginning and its end kept either side of an ellipsis, so that the words
// around it stay whole. Where even that leaves no room, the words after the name are cut.
std::string fitted_name(std::string_view before, std::string_view name, std::string_view after,
                        int width, bool utf8) {
  const std::string whole = std::string(before) + std::string(name) + std::string(after);
  if (LineEditor::columns_of(whole) <= width) {
    return whole;
  }
  const std::string_view ellipsis = utf8 ? "…" : "...";
  if (name.empty()) {
    // No name to shorten: the end goes, and the ellipsis says so.
    return std::string(LineEditor::head(whole, width - LineEditor::columns_of(ellipsis))) +
           std::string(ellipsis);
  }
  const int room = width - LineEditor::columns_of(before) - LineEditor::columns_of(after) -
                   LineEditor::columns_of(ellipsis);
  if (room >= 2) {
    const std::string_view head = LineEditor::head(name, (room + 1) / 2);
    const std::string_view tail =
        LineEditor::tail(name.substr(head.size()), room - LineEditor::columns_of(head));
    return std::string(before) + std::string(head) + std::string(ellipsis) + std::string(tail) +
           std::string(after);
  }
  const std::string shortest = std::string(before) + std::string(ellipsis) + std::string(after);
  return std::string(LineEditor::head(shortest, width));
}

// The first of the forms that fits the width whole, or nothing.
std::string first_fitting(std::initializer_list<std::string_view> forms, int width) {
  for (const std::string_view form : forms) {
    if (LineEditor::columns_of(form) <= width) {
      return std::string(form);
    }
  }
  return {};
}

// Hints, each whole or left out: the most important first, as far as the width allows, then the
// others in order of importance wherever they still fit; shown in the order given, two spaces
// apart. `importance` lists the hints' places, the most important first.
std::string joined_hints(const std::vector<std::string>& hints, const std::vector<bool>& kept) {
  std::string line;
  for (std::size_t i = 0; i < hints.size(); ++i) {
    if (kept[i]) {
      line += (line.empty() ? "" : "  ") + hints[i];
    }
  }
  return line;
}
std::vector<bool> kept_hints(const std::vector<std::string>& hints,
                             const std::vector<std::size_t>& importance, int width) {
  std::vector<bool> kept(hints.size(), false);
  for (const std::size_t place : importance) {
    std::vector<bool> tried = kept;
    tried[place] = true;
    if (LineEditor::columns_of(joined_hints(hints, tried)) <= width) {
      kept = std::move(tried);
    }
  }
  return kept;
}
std::string fitted_hints(const std::vector<std::string>& hints,
                         const std::vector<std::size_t>& importance, int width) {
  return joined_hints(hints, kept_hints(hints, importance, width));
}
std::string fitted_hints(const std::vector<std::string>& hints, int width) {
  std::vector<std::size_t> in_order(hints.size());
  for (std::size_t i = 0; i < hints.size(); ++i) {
    in_order[i] = i;
  }
  return fitted_hints(hints, in_order, width);
}

// A change as the panel writes it: with its sign.
std::string signed_figure(std::int64_t change) {
  std::string text = std::to_string(change);
  if (change > 0) {
    text.insert(text.begin(), '+');
  }
  return text;
}

// Under the status: where the city is saved, whether it changed since, and what the next turn
// will really do. A name too long for the panel's line is cut in the middle.
std::vector<std::string> session_lines(const ScreenGame& game, std::size_t room) {
  const std::string& name = game.get_file_name();
  const City::NextTurn& next = game.get_next_turn();
  const std::string file = "File: ";
  const std::string shown = ScreenGame::shown_file_name(name);
  return {
      name.empty() ? file + "not saved yet"
                   : fitted_name(file, shown, "", static_cast<int>(room), game.is_utf8()),
      game.has_unsaved_changes() ? "Unsaved changes" : "No unsaved changes",
      "Next turn: population " + signed_figure(next.population_change) + ", budget " +
          signed_figure(next.budget_change),
  };
}

// One of the city's figures as a preview names it: in full where the panel has room for
// "before → after", and in short beside a change.
struct PreviewFigure {
  std::string_view name;
  std::string_view short_name;
  std::optional<int> (*read)(const City::Figures& figures);
};
constexpr std::array<PreviewFigure, 5> PREVIEW_FIGURES{{
    {"growth rate", "rate",
     [](const City::Figures& f) -> std::optional<int> { return f.growth_rate; }},
    {"revenue", "revenue",
     [](const City::Figures& f) -> std::optional<int> {
       return f.outlook ? std::optional<int>(f.outlook->revenue) : std::nullopt;
     }},
    {"population change", "change",
     [](const City::Figures& f) -> std::optional<int> {
       return f.outlook ? std::optional<int>(f.outlook->population_growth) : std::nullopt;
     }},
    {"max population", "room",
     [](const City::Figures& f) -> std::optional<int> { return f.max_population; }},
    {"population", "people",
     [](const City::Figures& f) -> std::optional<int> { return f.population; }},
}};

// As the status writes the budget. Appended, not added to a literal: g++ 12's optimiser takes
// `"$" + std::string` for an overlapping copy and warns.
std::string money(std::int64_t amount) {
  std::string text(1, '$');
  text += std::to_string(amount);
  return text;
}

// What an action changes of the city's figures, each figure that changes as "name before →
// after" (`full`) or as "short name +change"; a build's budget too in full, where it can pay.
std::vector<std::string> changed_figures(const City::Figures& now, const City::Figures& after,
                                         bool full, bool paid, bool utf8) {
  std::vector<std::string> parts;
  const std::string_view arrow = utf8 ? " → " : " -> ";
  for (const PreviewFigure& figure : PREVIEW_FIGURES) {
    const std::optional<int> before = figure.read(now);
    const std::optional<int> then = figure.read(after);
    if (!before || !then || *before == *then) {
      continue;
    }
    parts.push_back(
        full ? std::string(figure.name) + " " + marked_at_limit(std::to_string(*before)) +
                   std::string(arrow) + marked_at_limit(std::to_string(*then))
             : std::string(figure.short_name) + " " + signed_figure(std::int64_t{*then} - *before));
  }
  if (full && paid && now.budget != after.budget) {
    parts.push_back("budget " + money(now.budget) + std::string(arrow) + money(after.budget));
  }
  if (parts.empty()) {
    parts.emplace_back(paid ? "no other change" : "no change");
  }
  return parts;
}

// A line of the preview: what it is about, the figures it changes, and a word after them.
struct PreviewLine {
  std::string lead;
  std::vector<std::string> parts;
  std::string after;

  std::string whole() const {
    std::string line = lead;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      line += (i == 0 ? "" : ", ") + parts[i];
    }
    return line + after;
  }
  // Broken between its figures where it is wider than the room, so that no figure is parted
  // from its name.
  std::vector<std::string> broken(std::size_t room) const {
    std::vector<std::string> lines{lead};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string piece = parts[i] + (i + 1 < parts.size() ? "," : after);
      const bool first = lines.size() == 1 && i == 0;
      if (!first && width_of(lines.back()) + 1 + width_of(piece) > room) {
        lines.push_back(piece);
      } else {
        lines.back() += (first ? "" : " ") + piece;
      }
    }
    return lines;
  }
};

// Under the cell's information, what each action there would leave the city's figures at, as the
// city itself works them out by trying it: on an empty cell each kind with its letter and price,
// marked where the budget cannot pay; on a building, its demolition. Where every line fits the
// room whole, each figure that changes shows as "before → after"; elsewhere as its change.
std::vector<std::string> preview_lines(const ScreenGame& game, std::size_t room) {
  const CitySession::Preview& preview = game.get_preview();
  const bool utf8 = game.is_utf8();
  bool unknown = false;
  auto lines_of = [&](bool full) {
    std::vector<PreviewLine> lines;
    if (preview.on_building) {
      lines.push_back({"Demolishing: ",
                       changed_figures(preview.now, preview.demolished, full, false, utf8), ""});
      unknown = !preview.demolished.outlook.has_value();
      return lines;
    }
    lines.push_back({"Built here:", {}, ""});
    for (std::size_t i = 0; i < BuildingKind::ALL.size(); ++i) {
      const BuildingKind& kind = BuildingKind::ALL[i];
      const City::Figures& after = preview.built[i];
      const bool affordable = game.get_city()->can_construct(kind.type);
      lines.push_back({std::string(1, ScreenKeys::lower(kind.map_letter)) + " " +
                           std::string(kind.name) + " $" + std::to_string(kind.price) + ": ",
                       changed_figures(preview.now, after, full, affordable, utf8),
                       affordable ? "" : " (budget too low)"});
      unknown = unknown || !after.outlook.has_value();
    }
    return lines;
  };
  std::vector<PreviewLine> chosen = lines_of(true);
  if (std::any_of(chosen.begin(), chosen.end(),
                  [&](const PreviewLine& line) { return width_of(line.whole()) > room; })) {
    chosen = lines_of(false);
  }
  std::vector<std::string> lines;
  for (const PreviewLine& line : chosen) {
    for (std::string& piece : line.broken(room)) {
      lines.push_back(std::move(piece));
    }
  }
  if (unknown) {
    lines.emplace_back(
        "(revenue and population change left out: on this city they take a pass over every "
        "building)");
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
  const auto room = static_cast<std::size_t>(std::max(columns - left, 1));
  for (std::string& line : session_lines(game, room)) {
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
  if (game.has_preview()) {
    for (std::string& line : preview_lines(game, room)) {
      lines.push_back(std::move(line));
    }
  }
  int row = 0;
  for (const std::string& line : lines) {
    for (const std::string& piece : wrap(line, room)) {
      if (row < bottom) {
        canvas.put(row++, left, piece);
      }
    }
  }
}

// The chart of the city's turns, over every row above the hint line, scrolled to the turn picked.
void draw_chart(Canvas& canvas, const ScreenGame& game, int rows, int columns) {
  const TurnChart chart = game.get_chart();
  const std::size_t first = game.chart_first_within(chart.room(columns));
  int row = 0;
  for (const std::string& line :
       chart.lines(columns, rows, game.is_utf8(), first, game.get_chart_pick())) {
    canvas.put(row++, 0, line);
  }
}

std::string hints_of(const ScreenGame& game, int columns) {
  switch (game.get_mode()) {
    case Mode::START:
      return fitted_hints({"n new city", "l load a city", "? help", "q quit"}, {3, 0, 1, 2},
                          columns);
    case Mode::PLAY:
      return ScreenLayout::map_hints(columns);
    case Mode::ASK:
      return fitted_hints(
          {"Enter accepts", "Esc cancels", "arrows Home End move", "^U ^W ^K erase"}, columns);
    case Mode::QUIT_QUESTION:
      return fitted_hints({"y saves, then quits", "n quits without saving", "Esc goes back"},
                          columns);
    case Mode::REPLACE:
      return fitted_hints({"y replaces it", "any other key goes back to the name"}, columns);
    case Mode::HELP:  // the help writes its own
      return "";
    case Mode::CHART:
      return fitted_hints({"Left Right Home End pick a turn", "any other key goes back to the map"},
                          {1, 0}, columns);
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

// The last message, with a name it quotes cut in the middle where the line is too narrow for it
// whole, so that the reason after the name stays in view.
void draw_told(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  const std::string& message = game.get_message();
  const char paint =
      game.message_is_refusal() ? ScreenLayout::PAINT_REFUSAL : ScreenLayout::PAINT_PLAIN;
  const std::string_view text = message;
  std::string shown;
  if (const auto& name = game.get_message_name()) {
    shown = fitted_name(text.substr(0, name->at), text.substr(name->at, name->size),
                        text.substr(name->at + name->size), columns, game.is_utf8());
  } else {
    shown = fitted_name("", "", text, columns, game.is_utf8());
  }
  canvas.put_wide(row, 0, shown, paint);
}

// The message line: the question being asked; or the question before quitting; or the last
// message. (The reason an answer was refused shows on the hint line while the question stays.)
void draw_message(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  if (game.get_mode() == Mode::ASK) {
    draw_prompt(canvas, game, row, columns);
  } else if (game.get_mode() == Mode::QUIT_QUESTION) {
    canvas.put(
        row, 0,
        first_fitting({"Save before quitting? (y/n/Esc)", "Save? (y/n/Esc)", "y/n/Esc"}, columns));
  } else if (game.get_mode() == Mode::REPLACE) {
    const CityView::Named question = game.get_replace_question();
    canvas.put_wide(
        row, 0,
        fitted_name(question.before, question.name, question.after, columns, game.is_utf8()));
  } else {
    draw_told(canvas, game, row, columns);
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
  const std::string shown = std::to_string(top + 1) + "-" +
                            std::to_string(std::min(top + room, count)) + " of " +
                            std::to_string(count);
  std::string footer = "Lines " + shown + "  arrows PgUp PgDn scroll  other keys go back";
  if (LineEditor::columns_of(footer) > columns) {
    footer =
        fitted_hints({shown, "arrows PgUp PgDn scroll", "other keys go back"}, {0, 2, 1}, columns);
  }
  canvas.put(rows - 1, 0, footer);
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
    // Quitting still works: its question takes the last row, and the notice the rows above.
    const bool quitting = game.get_mode() == Mode::QUIT_QUESTION || game.saves_before_quitting();
    const int notice_rows = quitting ? rows - 1 : rows;
    int row = 0;
    for (const std::string& line : ScreenLayout::too_small_notice(rows, columns, notice_rows)) {
      canvas.put(row++, 0, line);
    }
    if (quitting) {
      draw_message(canvas, game, rows - 1, columns);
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
    draw_told(canvas, game, rows - 1, columns);
  } else if (game.get_mode() != Mode::HELP) {
    canvas.put(rows - 1, 0, hints_of(game, columns));
  }
  return std::move(canvas).finish();
}

std::string ScreenLayout::map_hints(int columns) {
  // The kinds first, then each command in the table's order; by importance, "? keys" and
  // "q quit" first, then the kinds, then the commands in the table's order. The prices come
  // last: only where everything else has room too.
  std::vector<std::string> hints{building_keys() + " build"};
  std::vector<std::size_t> importance;
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    if (command.action == ScreenKeys::Action::HELP || command.action == ScreenKeys::Action::QUIT) {
      importance.push_back(hints.size());
    }
    hints.push_back(std::string(1, command.key) + " " + std::string(command.hint));
  }
  importance.push_back(0);
  for (std::size_t i = 1; i < hints.size(); ++i) {
    if (std::find(importance.begin(), importance.end(), i) == importance.end()) {
      importance.push_back(i);
    }
  }
  auto all = [](const std::vector<bool>& kept) {
    return std::all_of(kept.begin(), kept.end(), [](bool is_kept) { return is_kept; });
  };
  const std::vector<bool> plain = kept_hints(hints, importance, columns);
  if (all(plain)) {
    std::vector<std::string> priced = hints;
    priced[0].clear();
    for (const BuildingKind& kind : BuildingKind::ALL) {
      priced[0] += std::string(1, ScreenKeys::lower(kind.map_letter)) + "$" +
                   std::to_string(kind.price) + " ";
    }
    priced[0] += "build";
    if (all(kept_hints(priced, importance, columns))) {
      return joined_hints(priced, plain);
    }
  }
  return joined_hints(hints, plain);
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
  std::vector<std::string> lines{"Keys"};
  const auto key = [&](std::string term, std::string_view meaning) {
    explain(lines, std::move(term), meaning, KEY_WIDTH, columns);
  };
  key("arrow keys", "move the cursor a cell");
  key("Shift or Ctrl", "with an arrow, move it ten cells");
  key("PgUp PgDn", "move it a screenful up or down");
  key("Home End", "move it to the first or the last column");
  key("the keypad", "8 2 4 6 move it as the arrows do, 7 9 1 3 diagonally");
  key(building_keys(), "build that kind at the cursor (either case)");
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    key(std::string(1, command.key), command.help);
  }
  key("F1", "show this help, as ? does");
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
  const std::size_t text_room = static_cast<std::size_t>(std::max(columns - 2, 16));
  for (const std::string& piece :
       wrap("What building each kind there, or demolishing the building, would make of the "
            "city's figures, as the city works it out: each figure that changes as before -> "
            "after, or where the line is short, as the change alone: rate (the Population Growth "
            "Rate), revenue, change (the Population Change), room (the Max Population) and people "
            "(the Population).",
            text_room)) {
    lines.push_back("  " + piece);
  }
  lines.emplace_back();
  lines.emplace_back("The chart");
  for (const std::string& piece :
       wrap("A column for each turn of this session: its population and budget as it began, and "
            "the revenue it brought when it was played (the status's Revenue is what the turn in "
            "play will bring). Left and Right pick a turn, Home and End the first and the last.",
            text_room)) {
    lines.push_back("  " + piece);
  }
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
            text_room)) {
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

namespace {

// The words of a text broken into lines of at most `width` columns, at its spaces alone; a
// word never breaks, and the words joined by NO_BREAK stay on one line (shown with a space).
// Nothing when some word is wider than the line.
constexpr char NO_BREAK = '_';
std::optional<std::vector<std::string>> wrapped_whole(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string word(text.substr(0, end));
    std::replace(word.begin(), word.end(), NO_BREAK, ' ');
    text.remove_prefix(std::min(end + 1, text.size()));
    if (LineEditor::columns_of(word) > width) {
      return std::nullopt;
    }
    if (!line.empty() && LineEditor::columns_of(line + " " + word) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::vector<std::string> ScreenLayout::too_small_notice(int rows, int columns, int room) {
  const std::string needed = std::to_string(ScreenGeometry::MIN_COLUMNS) + NO_BREAK + "x" +
                             NO_BREAK + std::to_string(ScreenGeometry::MIN_ROWS);
  const std::string size =
      std::to_string(columns) + NO_BREAK + "x" + NO_BREAK + std::to_string(rows);
  std::string tight = needed;
  std::erase(tight, NO_BREAK);
  std::string loose = needed;
  std::replace(loose.begin(), loose.end(), NO_BREAK, ' ');
  // From the whole sentence down to the figures alone, and a mark where not even they fit.
  const std::vector<std::string> forms{
      "The game needs a terminal of at least " + needed + "; this one is " + size + ".",
      "The game needs a terminal of at least " + needed,
      needed + " needed",
      tight,
      loose,
      "!",
  };
  for (const std::string& form : forms) {
    std::optional<std::vector<std::string>> lines = wrapped_whole(form, columns);
    if (!lines || static_cast<int>(lines->size()) > room) {
      continue;
    }
    // Where a row is left, the one key that works.
    if (static_cast<int>(lines->size()) < room && rows == room &&
        LineEditor::columns_of("q quits") <= columns) {
      lines->push_back("q quits");
    }
    return *lines;
  }
  return {};
}

bool ScreenLayout::wants_colour(const char* no_color, const char* term) {
  const bool colour_refused = no_color != nullptr && no_color[0] != '\0';
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return !colour_refused && !dumb;
}
