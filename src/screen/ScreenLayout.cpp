/*
 * Builds one frame on a Canvas that compose creates, fills and finishes. A terminal that is too
 * small gets the notice, plus the message line while quitting; otherwise the mode picks the body:
 * help, chart, map with panel, or start screen. The bottom rows are settled after the body,
 * because help and chart take rows that the message line or the hints would overwrite.
 */
#include "ScreenLayout.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "HelpText.h"
#include "HintLine.h"
#include "MapLayout.h"
#include "MessageLine.h"
#include "PanelLayout.h"
#include "ScreenGame.h"
#include "SmallTerminalNotice.h"
#include "TurnChart.h"
#include "Utf8Text.h"

namespace {

using Mode = ScreenGame::Mode;

// The help, from its first line in view; the last row says how to scroll it when it does not
// fit, and how to leave it.
void draw_help(Canvas& canvas, const ScreenGame& game, int rows, int columns) {
  const std::vector<std::string> lines = HelpText::lines(columns);
  const int room = ScreenGame::help_room(rows);
  const int count = static_cast<int>(lines.size());
  const int top = game.get_help_top();
  for (int row = 0; row < room && top + row < count; ++row) {
    canvas.put(row, 0, lines[static_cast<std::size_t>(top + row)]);
  }
  if (count <= room) {
    canvas.put(rows - 1, 0, "Any key goes back");
    return;
  }
  // The top counts from 0 and the footer from 1; near the end the count caps the range. With top
  // 10, room 20 and 25 lines it reads "11-25 of 25".
  const std::string shown = std::to_string(top + 1) + "-" +
                            std::to_string(std::min(top + room, count)) + " of " +
                            std::to_string(count);
  std::string footer = "Lines " + shown + "  arrows PgUp PgDn scroll  other keys go back";
  if (Utf8Text::columns_of(footer) > columns) {
    footer = HintLine::fitted({shown, "arrows PgUp PgDn scroll", "other keys go back"}, {0, 2, 1},
                              columns);
  }
  canvas.put(rows - 1, 0, footer);
}

// The chart of the city's turns, over every row above the hint line, scrolled to the turn picked.
void draw_chart(Canvas& canvas, const ScreenGame& game, int rows, int columns) {
  int row = 0;
  for (const std::string& line : game.get_chart().lines(
           columns, rows, game.is_utf8(), game.get_chart_first(), game.get_chart_pick())) {
    canvas.put(row++, 0, line);
  }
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
    // With 10 rows the notice may fill rows 0 to 8 while quitting, and the question goes on row 9.
    const int notice_rows = quitting ? rows - 1 : rows;
    int row = 0;
    for (const std::string& line : SmallTerminalNotice::lines(rows, columns, notice_rows)) {
      canvas.put(row++, 0, line);
    }
    if (quitting) {
      MessageLine::draw(canvas, game, rows - 1, columns);
    }
    return std::move(canvas).finish();
  }
  // Without a city, modes such as ASK also fall through to the start screen, so the map and panel
  // are drawn only when there is a city.
  const bool on_map = game.get_city() != nullptr && game.get_mode() != Mode::START;
  if (game.get_mode() == Mode::HELP) {
    draw_help(canvas, game, rows, columns);
  } else if (game.get_mode() == Mode::CHART) {
    draw_chart(canvas, game, rows - 1, columns);
  } else if (on_map) {
    MapLayout::draw(canvas, game);
    const ScreenGeometry::Map& geometry = game.get_viewport().geometry();
    PanelLayout::draw(canvas, game, geometry.label_width + geometry.view_columns + 4, rows - 2,
                      columns);
  } else {
    draw_start(canvas);
  }
  // The chart was given all rows but the last, so a message at rows - 2 could land on it.
  if (game.get_mode() != Mode::HELP && game.get_mode() != Mode::CHART) {
    MessageLine::draw(canvas, game, rows - 2, columns);
  }
  // The last row has one owner per frame: the refusal while asking, the footer draw_help has
  // already put there, or else the hints, which the chart gets too.
  if (game.get_mode() == Mode::ASK && !game.get_message().empty()) {
    // A refused answer stays to be mended, with the reason below it.
    MessageLine::draw_told(canvas, game, rows - 1, columns);
  } else if (game.get_mode() != Mode::HELP) {
    canvas.put(rows - 1, 0, HintLine::of(game, columns));
  }
  return std::move(canvas).finish();
}
