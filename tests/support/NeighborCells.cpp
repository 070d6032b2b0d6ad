#include "NeighborCells.h"

#include <algorithm>

std::vector<std::pair<int, int>> neighbor_cells(const City& city, const Building& building) {
  std::vector<std::pair<int, int>> cells;
  for (const Building* neighbor : building.get_neighboring_buildings()) {
    if (neighbor == nullptr) {
      continue;
    }
    for (int x = 0; x < city.get_grid_size(); ++x) {
      for (int y = 0; y < city.get_grid_size(); ++y) {
        if (city.get_at(x, y) == neighbor) {
          cells.emplace_back(x, y);
        }
      }
    }
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}
