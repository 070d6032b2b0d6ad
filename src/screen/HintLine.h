#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

class ScreenGame;

// The last row of the screen: the keys that work where the game stands, each hint whole or left
// out, the most important kept where the row is short.
class HintLine {
 public:
  // The hints of the game's mode, for a terminal `columns` wide; nothing in the help, which
  // writes its own.
  static std::string of(const ScreenGame& game, int columns);
  // The hint line of the map: the kinds' letters, then each command's key and word in the order
  // of the table of keys (ScreenKeys), which is their order of importance; the kinds' prices
  // show only where every hint does. Where the line cannot hold every hint, it is one of pages
  // that each end with MORE, whose key (Tab) shows the next, and the last the first again: the
  // first page keeps "? keys" and "q quit", then the kinds, then the commands as far as they
  // fit; each page after it keeps "? keys" and "q quit" and the commands not shown yet, so that
  // every key is in reach. `page` counts from 0, round the pages.
  static std::string map_hints(int columns = std::numeric_limits<int>::max(), std::size_t page = 0);
  // How many pages the map's hint line has at this width: 1 where it holds every hint.
  static std::size_t map_hint_pages(int columns);
  static constexpr const char* MORE = "Tab more";
  // Hints two spaces apart, in the order given, each whole or left out: by `importance` (the
  // hints' places, the most important first), as far as the width allows, each left out only
  // where it does not fit beside those more important.
  static std::string fitted(const std::vector<std::string>& hints,
                            const std::vector<std::size_t>& importance, int width);
  // The same with the hints in their order of importance.
  static std::string fitted(const std::vector<std::string>& hints, int width);
};
