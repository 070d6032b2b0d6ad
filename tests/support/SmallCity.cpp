/*
 * Turns a sparse list of buildings into one loader call for each cell, empty ones included; the
 * save text is written from a city made the same way.
 */
#include "SmallCity.h"

#include <cstddef>

#include "BuildingKind.h"
#include "CityLoader.h"
#include "SaveFile.h"

std::unique_ptr<City> SmallCity::make(int size, const std::vector<Placed>& placed, int budget,
                                      int turn) {
  const auto cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::vector<const Placed*> at(cells, nullptr);
  for (const Placed& p : placed) {
    // Cells run with y fastest: at size 5, (2,1) is 11. Coordinates must lie in 0 to size - 1; the
    // last entry for a cell wins.
    at[static_cast<std::size_t>(p.x) * static_cast<std::size_t>(size) +
       static_cast<std::size_t>(p.y)] = &p;
  }
  CityLoader loader(size, budget, turn);
  for (const Placed* p : at) {
    loader.place_next(p != nullptr ? BuildingKind::find(p->type) : nullptr,
                      p != nullptr ? p->population : 0);
  }
  return loader.finish();
}

std::string SmallCity::save_text(int size, const std::vector<Placed>& placed, int budget,
                                 int turn) {
  return SaveFile::text(*make(size, placed, budget, turn));
}
