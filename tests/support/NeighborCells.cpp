#include "NeighborCells.h"

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>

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

std::string link_faults(const City& city) {
  const int n = city.get_grid_size();
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      const Building* building = city.get_at(x, y);
      if (building == nullptr) {
        continue;
      }
      // The slots and the cells around, each sorted, with null for a free slot, an empty cell
      // or a position off the grid: equal exactly when the slots hold the neighbours once each.
      const auto& held = building->get_neighboring_buildings();
      std::array<const Building*, Building::NEIGHBOR_SLOTS> slots{};
      std::copy(held.begin(), held.end(), slots.begin());
      std::array<const Building*, Building::NEIGHBOR_SLOTS> around{
          city.get_at(x - 1, y), city.get_at(x + 1, y), city.get_at(x, y - 1),
          city.get_at(x, y + 1)};
      std::sort(slots.begin(), slots.end(), std::less<>());
      std::sort(around.begin(), around.end(), std::less<>());
      if (slots != around) {
        std::ostringstream fault;
        fault << "the building at " << City::Coordinates{x, y}
              << " does not hold exactly the buildings around it";
        return fault.str();
      }
    }
  }
  return "";
}
