// What the full screen's scenarios (screen_test.sh) expect that the game's tables decide, so that
// a new key or kind changes no scenario but its own:
//   screen_sentinels free-key        a letter that no key of the map takes (FreeKey.h)
//   screen_sentinels hints COLUMNS   the map's hint line on a terminal that wide
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "FreeKey.h"
#include "HintLine.h"

int main(int argc, char* argv[]) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "free-key" && argc == 2) {
    std::cout << free_map_letter() << '\n';
  } else if (what == "hints" && argc == 3) {
    std::cout << HintLine::map_hints(std::atoi(argv[2])) << '\n';
  } else {
    std::cerr << "usage: screen_sentinels free-key | hints COLUMNS\n";
    return 2;
  }
  return std::cout.good() ? 0 : 1;
}
