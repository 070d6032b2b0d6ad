#include "PanelLayout.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"
#include "CityView.h"
#include "PreviewLines.h"
#include "ScreenGame.h"
#include "ScreenText.h"

namespace {

// Under the status: where the city is saved, whether it changed since, and what the next turn
// will really do. A name too long for the panel's line is cut in the middle.
std::vector<std::string> session_lines(const ScreenGame& game, std::size_t room) {
  const std::string& name = game.get_file_name();
  const City::NextTurn& next = game.get_next_turn();
  const std::string file = "File: ";
  const std::string shown = ScreenGame::shown_file_name(name);
  return {
      name.empty()
          ? file + "not saved yet"
          : ScreenText::fitted_name(file, shown, "", static_cast<int>(room), game.is_utf8()),
      game.has_unsaved_changes() ? "Unsaved changes" : "No unsaved changes",
      "Next turn: population " + PreviewLines::signed_figure(next.population_change) + ", budget " +
          PreviewLines::signed_figure(next.budget_change),
  };
}

}  // namespace

void PanelLayout::draw(Canvas& canvas, const ScreenGame& game, int left, int bottom, int columns) {
  const City& city = *game.get_city();
  const CityView view(city);
  std::vector<std::string> lines;
  for (const std::string& line : view.status_lines(game.get_outlook())) {
    lines.push_back(PreviewLines::marked_at_limit(line));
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
    for (std::string& line : PreviewLines::of(game, room)) {
      lines.push_back(std::move(line));
    }
  }
  int row = 0;
  for (const std::string& line : lines) {
    for (const std::string& piece : ScreenText::wrap(line, room)) {
      if (row < bottom) {
        canvas.put(row++, left, piece);
      }
    }
  }
}
