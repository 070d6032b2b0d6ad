// What the full screen's scenarios (screen_test.sh) expect that the game's tables decide, so that
// a new key or kind changes no scenario but its own:
//   screen_sentinels free-key        a letter that no key of the map takes (FreeKey.h)
//   screen_sentinels hints COLUMNS [PAGE]   the map's hint line on a terminal that wide (its page
//                                           PAGE, counted from 0, where it has several)
//   screen_sentinels hint-pages COLUMNS     how many pages it has there
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "FreeKey.h"
#include "HintLine.h"

int main(int argc, char* argv[]) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "free-key" && argc == 2) {
    std::cout << free_map_letter() << '\n';
  } else if (what == "hints" && (argc == 3 || argc == 4)) {
    const auto page = static_cast<std::size_t>(argc == 4 ? std::atoi(argv[3]) : 0);
    std::cout << HintLine::map_hints(std::atoi(argv[2]), page) << '\n';
  } else if (what == "hint-pages" && argc == 3) {
    std::cout << HintLine::map_hint_pages(std::atoi(argv[2])) << '\n';
  } else {
    std::cerr << "usage: screen_sentinels free-key | hints COLUMNS [PAGE] | hint-pages COLUMNS\n";
    return 2;
  }
  return std::cout.good() ? 0 : 1;
}
