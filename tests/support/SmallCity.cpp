#include "SmallCity.h"

#include <cstddef>

std::string SmallCity::save_text(int size, const std::vector<Placed>& placed, int budget,
                                 int turn) {
  std::vector<std::string> cells(static_cast<std::size_t>(size * size), "0");
  for (const Placed& p : placed) {
    std::string cell = std::to_string(p.type);
    if (p.type == Building::HOUSE || p.type == Building::APARTMENT) {
      // Appended in two steps: g++ 12 at -O3 reports a false -Wrestrict on `" " + std::string`.
      cell += ' ';
      cell += std::to_string(p.population);
    }
    cells[static_cast<std::size_t>(p.x * size + p.y)] = cell;
  }
  std::string text =
      std::to_string(size) + "\n" + std::to_string(budget) + "\n" + std::to_string(turn) + "\n";
  for (const std::string& cell : cells) {
    text += cell + "\n";
  }
  return text;
}

City::Loaded SmallCity::load(int size, const std::vector<Placed>& placed, int budget, int turn) {
  return City::from_text(save_text(size, placed, budget, turn));
}
