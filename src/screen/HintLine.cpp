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

// The columns each hint takes, read once: a line's width is theirs and two for each gap.
std::vector<int> widths_of(const std::vector<std::string>& hints) {
  std::vector<int> widths;
  widths.reserve(hints.size());
  for (const std::string& hint : hints) {
    widths.push_back(Utf8Text::columns_of(hint));
  }
  return widths;
}

// The hints kept in `kept` so far, those tried by `importance` that fit the width beside them;
// `used` the columns the kept ones take, gaps included.
void keep_fitting(const std::vector<int>& widths, const std::vector<std::size_t>& importance,
                  int width, std::vector<bool>& kept, int used,
                  const std::vector<bool>& skipped = {}) {
  for (const std::size_t place : importance) {
    if (kept[place] || (!skipped.empty() && skipped[place])) {
      continue;
    }
    const int wider = used + (used > 0 ? 2 : 0) + widths[place];
    if (wider <= width) {
      kept[place] = true;
      used = wider;
    }
  }
}

std::vector<bool> kept_hints(const std::vector<int>& widths,
                             const std::vector<std::size_t>& importance, int width) {
  std::vector<bool> kept(widths.size(), false);
  keep_fitting(widths, importance, width, kept, 0);
  return kept;
}

std::vector<bool> kept_hints(const std::vector<std::string>& hints,
                             const std::vector<std::size_t>& importance, int width) {
  return kept_hints(widths_of(hints), importance, width);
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
    case Mode::RECOVER:
      return fitted(game.get_offer_keys(), columns);
    case Mode::PLAY:
      return map_hints(columns, game.get_hint_page());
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
    case Mode::BEST_CELLS:
      return fitted({"Up Down pick a kind", "Enter jumps there", "any other key goes back"},
                    {1, 2, 0}, columns);
    case Mode::DONE:
      break;
  }
  return {};
}

namespace {

// The map's hints: the kinds' letters, then each command in the table's order, with their order
// of importance, "? keys" and "q quit" first, then the kinds, then the commands in order.
struct MapHints {
  std::vector<std::string> hints;
  std::vector<std::size_t> importance;
  // The places of "? keys" and "q quit", which every page keeps.
  std::vector<std::size_t> always;
};

MapHints map_hint_list() {
  MapHints list{{ScreenKeys::building_keys() + " build"}, {}, {}};
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    if (command.action == ScreenKeys::Action::HELP || command.action == ScreenKeys::Action::QUIT) {
      list.always.push_back(list.hints.size());
    }
    list.hints.push_back(std::string(1, command.key) + " " + std::string(command.hint));
  }
  list.importance = list.always;
  list.importance.push_back(0);
  for (std::size_t i = 1; i < list.hints.size(); ++i) {
    if (std::find(list.importance.begin(), list.importance.end(), i) == list.importance.end()) {
      list.importance.push_back(i);
    }
  }
  return list;
}

bool all_kept(const std::vector<bool>& kept) {
  return std::all_of(kept.begin(), kept.end(), [](bool is_kept) { return is_kept; });
}

// The pages of the map's hints where the line cannot hold them all, each with room for MORE at
// its end: "? keys", "q quit" and as many of the hints not shown before as fit, in their order
// of importance. A page that could show nothing new ends them.
std::vector<std::vector<bool>> hint_pages(const MapHints& list, const std::vector<int>& widths,
                                          int columns) {
  const int room = columns - 2 - Utf8Text::columns_of(HintLine::MORE);
  std::vector<bool> shown(widths.size(), false);
  std::vector<std::vector<bool>> pages;
  while (!all_kept(shown)) {
    // The hints every page keeps, then those not shown yet.
    std::vector<bool> kept(widths.size(), false);
    keep_fitting(widths, list.always, room, kept, 0);
    int used = 0;
    for (std::size_t place = 0; place < kept.size(); ++place) {
      used += kept[place] ? widths[place] + (used > 0 ? 2 : 0) : 0;
    }
    keep_fitting(widths, list.importance, room, kept, used, shown);
    bool news = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      news = news || (kept[i] && !shown[i]);
    }
    if (!news) {
      break;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      shown[i] = shown[i] || kept[i];
    }
    pages.push_back(std::move(kept));
  }
  return pages;
}

}  // namespace

std::size_t HintLine::map_hint_pages(int columns) {
  const MapHints list = map_hint_list();
  const std::vector<int> widths = widths_of(list.hints);
  if (all_kept(kept_hints(widths, list.importance, columns))) {
    return 1;
  }
  return std::max<std::size_t>(hint_pages(list, widths, columns).size(), 1);
}

std::string HintLine::map_hints(int columns, std::size_t page) {
  const MapHints list = map_hint_list();
  std::vector<int> widths = widths_of(list.hints);
  const std::vector<bool> plain = kept_hints(widths, list.importance, columns);
  if (all_kept(plain)) {
    // The prices come last: only where everything else has room too.
    std::vector<std::string> priced = list.hints;
    priced[0].clear();
    for (const BuildingKind& kind : BuildingKind::ALL) {
      priced[0] += std::string(1, ScreenKeys::lower(kind.map_letter)) + "$" +
                   std::to_string(kind.price) + " ";
    }
    priced[0] += "build";
    widths[0] = Utf8Text::columns_of(priced[0]);
    if (all_kept(kept_hints(widths, list.importance, columns))) {
      return joined(priced, plain);
    }
    return joined(list.hints, plain);
  }
  const std::vector<std::vector<bool>> pages = hint_pages(list, widths, columns);
  if (pages.empty()) {
    return joined(list.hints, plain);
  }
  std::string line = joined(list.hints, pages[page % pages.size()]);
  return line + (line.empty() ? "" : "  ") + MORE;
}
