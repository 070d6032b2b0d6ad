#include "PanelLayout.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BestCellsList.h"
#include "BuildingKind.h"
#include "Canvas.h"
#include "CityView.h"
#include "OverlayView.h"
#include "PreviewLines.h"
#include "ScreenGame.h"
#include "ScreenText.h"
#include "Utf8Text.h"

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

// The first of the forms that fits the room on one line, or else the last, to be broken.
std::string fitting(const std::vector<std::string>& forms, std::size_t room) {
  for (const std::string& form : forms) {
    if (static_cast<std::size_t>(Utf8Text::columns_of(form)) <= room) {
      return form;
    }
  }
  return forms.empty() ? std::string() : forms.back();
}

// The list of the best cells, the kind picked marked.
std::vector<std::string> best_cells_lines(const ScreenGame& game) {
  std::vector<std::string> lines{"Best cells of the whole city:"};
  const BestCellsPicker& picker = game.get_best_cells();
  const std::vector<std::string> listed = BestCellsList::lines(picker.table());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    lines.push_back((i == picker.pick() ? "> " : "  ") + listed[i]);
  }
  return lines;
}

}  // namespace

void PanelLayout::draw(Canvas& canvas, const ScreenGame& game, int left, int bottom, int columns) {
  const City& city = *game.get_city();
  const CityView view(city);
  const auto room = static_cast<std::size_t>(std::max(columns - left, 1));
  std::vector<std::string> lines;
  if (game.get_mode() == ScreenGame::Mode::BEST_CELLS) {
    lines = best_cells_lines(game);
  }
  // An overlay's legend first, beside the top of the map it explains.
  if (const OverlayView::Shown* shown = game.get_overlay().view()) {
    lines.push_back(fitting(shown->legends, room));
  }
  for (const std::string& line : view.status_lines(game.get_outlook())) {
    lines.push_back(PreviewLines::marked_at_limit(line));
  }
  for (std::string& line : session_lines(game, room)) {
    lines.push_back(std::move(line));
  }
  if (!game.get_advice_line().empty()) {
    lines.push_back(fitting(game.get_advice_line(), room));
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
  // The long information of a home quotes its quota, a word it explains nowhere else: the
  // panel says what it is on the line after.
  const BuildingKind* kind = city.get_kind_at(game.get_cursor());
  const bool explains_quota =
      game.shows_long_information() && kind != nullptr && kind->category == Building::RESIDENTIAL;
  std::string_view information = text;
  while (true) {
    const std::size_t end = information.find('\n');
    lines.emplace_back(information.substr(0, end));
    if (explains_quota &&
        lines.back().find(std::get<HomeLabels>(kind->labels).quota_open) != std::string::npos) {
      lines.emplace_back("(Quota: the room left, Max Population - Population)");
    }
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
