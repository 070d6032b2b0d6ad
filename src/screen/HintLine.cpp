#include "HintLine.h"

#include <algorithm>

#include "BuildingKind.h"
#include "ScreenGame.h"
#include "ScreenKeys.h"
#include "Utf8Text.h"

namespace {

using Mode = ScreenGame::Mode;

std::string joined(const std::vector<std::string>& hints, const std::vector<bool>& kept) {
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
    if (Utf8Text::columns_of(joined(hints, tried)) <= width) {
      kept = std::move(tried);
    }
  }
  return kept;
}

}  // namespace

std::string HintLine::fitted(const std::vector<std::string>& hints,
                             const std::vector<std::size_t>& importance, int width) {
  return joined(hints, kept_hints(hints, importance, width));
}

std::string HintLine::fitted(const std::vector<std::string>& hints, int width) {
  std::vector<std::size_t> in_order(hints.size());
  for (std::size_t i = 0; i < hints.size(); ++i) {
    in_order[i] = i;
  }
  return fitted(hints, in_order, width);
}

std::string HintLine::of(const ScreenGame& game, int columns) {
  switch (game.get_mode()) {
    case Mode::START:
      return fitted({"n new city", "l load a city", "? help", "q quit"}, {3, 0, 1, 2}, columns);
    case Mode::PLAY:
      return map_hints(columns);
    case Mode::ASK:
      return fitted({"Enter accepts", "Esc cancels", "arrows Home End move", "^U ^W ^K erase"},
                    columns);
    case Mode::QUIT_QUESTION:
      return fitted({"y saves, then quits", "n quits without saving", "Esc goes back"}, columns);
    case Mode::REPLACE:
      return fitted({"y replaces it", "any other key goes back to the name"}, columns);
    case Mode::HELP:  // the help writes its own
      return "";
    case Mode::CHART:
      return fitted({"Left Right Home End pick a turn", "any other key goes back to the map"},
                    {1, 0}, columns);
    case Mode::DONE:
      break;
  }
  return {};
}

std::string HintLine::map_hints(int columns) {
  // The kinds first, then each command in the table's order; by importance, "? keys" and
  // "q quit" first, then the kinds, then the commands in the table's order. The prices come
  // last: only where everything else has room too.
  std::vector<std::string> hints{ScreenKeys::building_keys() + " build"};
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
      return joined(priced, plain);
    }
  }
  return joined(hints, plain);
}
