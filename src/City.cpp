#include "City.h"

#include <array>
#include <cassert>
#include <memory>

#include "BuildingKind.h"

City::City(int grid_size) : City(grid_size, STARTING_BUDGET, FIRST_TURN) {}

City::City(int grid_size, int budget, int turn)
    : buildings(static_cast<std::size_t>(grid_size) * static_cast<std::size_t>(grid_size)),
      grid_size(grid_size),
      budget(budget),
      turn(turn) {}

void City::Totals::add(const Building& building) {
  add_population(building);
  max_population += building.get_max_population();
}

void City::Totals::remove(const Building& building) {
  remove_population(building);
  max_population -= building.get_max_population();
}

void City::Totals::add_population(const Building& building) {
  population += building.get_population();
  population_growth_rate += building.get_population_growth_rate_contribution();
}

void City::Totals::remove_population(const Building& building) {
  population -= building.get_population();
  population_growth_rate -= building.get_population_growth_rate_contribution();
}

bool City::can_construct(Building::Type type) const {
  const BuildingKind* kind = BuildingKind::find(type);
  return kind != nullptr && budget >= kind->price;
}

bool City::can_construct(Building::Type type, const Coordinates& at) const {
  return is_inside(at) && is_empty_at(at) && can_construct(type);
}

template <typename Visit>
void City::for_each_neighbor(const Coordinates& at, Visit visit) const {
  const std::size_t cell = cell_of(at);
  const auto column = static_cast<std::size_t>(grid_size);
  auto visit_if = [&](bool inside, std::size_t next) {
    if (Building* neighbor = inside ? buildings.at(next) : nullptr) {
      visit(*neighbor, next);
    }
  };
  visit_if(at.x > 0, cell - column);
  visit_if(at.x < grid_size - 1, cell + column);
  visit_if(at.y > 0, cell - 1);
  visit_if(at.y < grid_size - 1, cell + 1);
}

template <typename Change>
void City::change_at(const Coordinates& at, Change change) {
  auto around = [&](auto visit) {
    if (Building* building = building_at(at)) {
      visit(*building);
    }
    for_each_neighbor(at, [&](Building& neighbor, std::size_t) { visit(neighbor); });
  };
  around([&](const Building& building) { totals.remove(building); });
  change();
  around([&](const Building& building) { totals.add(building); });
}

bool City::construct_at(Building::Type type, const Coordinates& at) {
  if (!can_construct(type, at)) {
    return false;
  }
  const BuildingKind& kind = BuildingKind::of(type);
  change_at(at, [&] {
    Building& built = buildings.make(cell_of(at), kind, *this, 0);
    budget -= built.get_cost();
    for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
      neighbor.register_neighboring_building(&built);
      built.register_neighboring_building(&neighbor);
    });
  });
  return true;
}

bool City::demolish_at(const Coordinates& at) {
  Building* doomed = building_at(at);
  if (doomed == nullptr) {
    return false;
  }
  change_at(at, [&] {
    for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
      // Links are made in pairs, so each of the two holds the other.
      [[maybe_unused]] const bool held = neighbor.deregister_neighboring_building(doomed);
      [[maybe_unused]] const bool held_back = doomed->deregister_neighboring_building(&neighbor);
      assert(held && held_back);
    });
    buildings.destroy(cell_of(at));
  });
  return true;
}

template <typename Visit>
void City::for_each_building(Visit visit) const {
  std::vector<std::uint32_t> by_kind;
  for (int x = 0; x < grid_size; ++x) {
    for_each_building_in_column(x, by_kind, visit);
  }
}

template <typename Visit>
void City::for_each_building_in_column(int x, std::vector<std::uint32_t>& by_kind,
                                       Visit visit) const {
  // The buildings of one kind after those of another: each call on a building then goes where
  // the call before it went, which the processor foresees, where a random mix of kinds would
  // have it guess wrong at nearly every building.
  const auto column = static_cast<std::size_t>(grid_size);
  constexpr std::size_t CODES = BuildingKind::ALL.size() + 1;  // 0 for an empty cell
  by_kind.resize(CODES * column);
  std::array<std::size_t, CODES> count{};
  const std::size_t top = cell_of({x, 0});
  for (std::size_t cell = top; cell < top + column; ++cell) {
    const std::size_t code = buildings.code_at(cell);
    by_kind[code * column + count[code]++] = static_cast<std::uint32_t>(cell);
    // The next column is fetched while this one is visited: its buildings are visited next,
    // and a mine here already asks its neighbour there for its population.
    if (cell + column < buildings.size()) {
      buildings.prefetch(cell + column);
    }
  }
  for (std::size_t code = 1; code < CODES; ++code) {
    for (std::size_t i = 0; i < count[code]; ++i) {
      const std::uint32_t cell = by_kind[code * column + i];
      visit(cell, *buildings.at(cell));
    }
  }
}

int City::get_revenue() const {
  return get_outlook().revenue;
}

int City::get_population_growth() const {
  return get_outlook().population_growth;
}

City::Outlook City::get_outlook() const {
  return read_outlook([](std::size_t, int) {});
}

template <typename Note>
City::Outlook City::read_outlook(Note note_growth) const {
  // One pass for both: nothing changes while the city is read.
  std::int64_t revenue = 0;
  std::int64_t growth = 0;
  for_each_building([&](std::size_t cell, const Building& building) {
    revenue += building.get_revenue();
    const int grown = building.get_population_growth();
    growth += grown;
    note_growth(cell, grown);
  });
  return {saturate(revenue), saturate(growth)};
}

void City::move_to_next_turn() {
  // A double buffer: every figure is read from the city as it stands before anything changes,
  // and the turn counts only once all of it has been applied. Only homes grow, so only their
  // growth is kept: every building's is written, and the count moves on for homes alone.
  const auto growth = std::make_unique_for_overwrite<HomeGrowth[]>(buildings.size());
  std::size_t homes = 0;
  const Outlook outlook = read_outlook([&](std::size_t cell, int grown) {
    growth[homes] = {static_cast<std::uint32_t>(cell), grown};
    homes += buildings.kind_at(cell)->category == Building::RESIDENTIAL ? 1 : 0;
  });
  apply_growth(std::span(growth.get(), homes));
  budget = saturate(std::int64_t{budget} + outlook.revenue);
  turn = saturate(std::int64_t{turn} + 1);
}

void City::apply_growth(std::span<const HomeGrowth> growth) {
  // Growth changes only the figures that follow a home's own population: none that the totals
  // keep reads a neighbour's population, nor does a maximum. Homes stand in no regular
  // pattern, so the processor cannot guess where the next one is; the list says it, and asking
  // for a few ahead hides the wait for each.
  constexpr std::size_t AHEAD = 8;
  for (std::size_t i = 0; i < growth.size(); ++i) {
    if (i + AHEAD < growth.size()) {
      buildings.prefetch(growth[i + AHEAD].cell);
    }
    const auto& [cell, amount] = growth[i];
    Building& home = *buildings.at(cell);
    totals.remove_population(home);
    home.increase_population(amount);
    totals.add_population(home);
  }
}

City::Restorer::Restorer(int grid_size, int budget, int turn)
    : city(new City(grid_size, budget, turn)),
      column_end(static_cast<std::size_t>(grid_size)),
      cells(city->buildings.size()) {}

void City::Restorer::end_column() {
  if (x > 0) {
    city->link_restored_column(x - 1, by_kind);
  }
  ++x;
  column_end += static_cast<std::size_t>(city->grid_size);
}

std::unique_ptr<City> City::Restorer::finish() {
  if (city == nullptr || cell < cells) {
    return nullptr;
  }
  city->link_restored_column(city->grid_size - 1, by_kind);
  return std::move(city);
}

void City::link_restored_column(int x, std::vector<std::uint32_t>& by_kind) {
  // Each building registers its own neighbours; since every building does, every link ends up
  // made in both directions. Each step writes only to the building at hand and reads the
  // neighbours' kinds from the arena.
  for (int y = 0; y < grid_size; ++y) {
    Building* building = buildings.at(cell_of({x, y}));
    if (building == nullptr) {
      continue;
    }
    std::array<Building::Neighbor, Building::NEIGHBOR_SLOTS> around{};
    std::size_t found = 0;
    for_each_neighbor({x, y}, [&](Building& neighbor, std::size_t cell) {
      const BuildingKind& kind = *buildings.kind_at(cell);
      around[found++] = {&neighbor, kind.type, kind.category};
    });
    building->register_neighboring_buildings(std::span(around).first(found));
  }
  // The column's figures are complete once its links are; they join the totals while the
  // column is still in the processor's cache.
  for_each_building_in_column(x, by_kind,
                              [&](std::size_t, const Building& building) { totals.add(building); });
}

std::ostream& operator<<(std::ostream& out, const City::Coordinates& at) {
  return out << '(' << at.x << ',' << at.y << ')';
}
