#include "City.h"

#include <array>
#include <memory>
#include <sstream>

#include "AtomicFile.h"
#include "BuildingKind.h"
#include "InputFile.h"
#include "SaveFile.h"

City::City(int grid_size) : City(grid_size, STARTING_BUDGET, FIRST_TURN) {}

City::City(int grid_size, int budget, int turn)
    : buildings(static_cast<std::size_t>(grid_size) * static_cast<std::size_t>(grid_size)),
      grid_size(grid_size),
      budget(budget),
      turn(turn) {}

void City::Totals::add(const Building& building) {
  population += building.get_population();
  population_growth_rate += building.get_population_growth_rate_contribution();
  max_population += building.get_max_population();
}

void City::Totals::remove(const Building& building) {
  population -= building.get_population();
  population_growth_rate -= building.get_population_growth_rate_contribution();
  max_population -= building.get_max_population();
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
  const std::array<Coordinates, 4> around{
      {{at.x - 1, at.y}, {at.x + 1, at.y}, {at.x, at.y - 1}, {at.x, at.y + 1}}};
  for (const Coordinates& next : around) {
    if (Building* neighbor = building_at(next)) {
      visit(*neighbor, *buildings.kind_at(cell_of(next)));
    }
  }
}

template <typename Change>
void City::change_at(const Coordinates& at, Change change) {
  auto around = [&](auto visit) {
    if (Building* building = building_at(at)) {
      visit(*building);
    }
    for_each_neighbor(at, [&](Building& neighbor, const BuildingKind&) { visit(neighbor); });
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
    link_with_neighbors(at, built, kind);
  });
  return true;
}

void City::link_with_neighbors(const Coordinates& at, Building& building,
                               const BuildingKind& kind) {
  for_each_neighbor(at, [&](Building& neighbor, const BuildingKind& neighbor_kind) {
    neighbor.register_neighboring_building(&building, kind);
    building.register_neighboring_building(&neighbor, neighbor_kind);
  });
}

bool City::demolish_at(const Coordinates& at) {
  Building* doomed = building_at(at);
  if (doomed == nullptr) {
    return false;
  }
  change_at(at, [&] {
    for_each_neighbor(at, [&](Building& neighbor, const BuildingKind&) {
      neighbor.deregister_neighboring_building(doomed);
      doomed->deregister_neighboring_building(&neighbor);
    });
    buildings.destroy(cell_of(at));
  });
  return true;
}

template <typename Visit>
void City::for_each_building(Visit visit) const {
  // A mine asks its neighbours for their population, among them the one in the next column, a
  // whole column ahead of the pass, where memory is not fetched yet. On a large grid, fetching
  // that slot early saves most of the wait.
  const auto column = static_cast<std::size_t>(grid_size);
  for (std::size_t cell = 0; cell < buildings.size(); ++cell) {
    if (cell + column < buildings.size()) {
      buildings.prefetch(cell + column);
    }
    if (Building* building = buildings.at(cell)) {
      visit(cell, *building);
    }
  }
}

int City::get_revenue() const {
  std::int64_t revenue = 0;
  for_each_building([&](std::size_t, const Building& b) { revenue += b.get_revenue(); });
  return saturate(revenue);
}

int City::get_population_growth() const {
  std::int64_t growth = 0;
  for_each_building([&](std::size_t, const Building& b) { growth += b.get_population_growth(); });
  return saturate(growth);
}

void City::move_to_next_turn() {
  // A double buffer: every figure is read from the city as it stands before anything changes,
  // and the turn counts only once all of it has been applied.
  const auto growth = std::make_unique_for_overwrite<int[]>(buildings.size());
  const int revenue = read_revenue_and_growth(growth.get());
  apply_growth(growth.get());
  budget = saturate(std::int64_t{budget} + revenue);
  turn = saturate(std::int64_t{turn} + 1);
}

int City::read_revenue_and_growth(int* growth) const {
  // One pass for both: nothing changes while the city is read.
  std::int64_t revenue = 0;
  for_each_building([&](std::size_t cell, const Building& b) {
    revenue += b.get_revenue();
    growth[cell] = b.get_population_growth();
  });
  return saturate(revenue);
}

void City::apply_growth(const int* growth) {
  for_each_building([&](std::size_t cell, Building& building) {
    // Only homes grow, and only their own figures change: none that the totals keep reads a
    // neighbour's population.
    if (buildings.kind_at(cell)->category == Building::RESIDENTIAL) {
      totals.remove(building);
      building.increase_population(growth[cell]);
      totals.add(building);
    }
  });
}

void City::place_loaded(const BuildingKind& kind, const Coordinates& at, int population) {
  link_with_neighbors(at, buildings.make(cell_of(at), kind, *this, population), kind);
}

void City::finish_loading() {
  for_each_building([&](std::size_t, const Building& building) { totals.add(building); });
}

std::string City::to_text() const {
  return SaveFile::text(*this);
}

std::string City::save(const std::string& filename) const {
  AtomicFile file(filename);
  SaveFile::write(*this, [&file](std::string_view piece) { return file.write(piece); });
  file.commit();
  return file.error();
}

City::Loaded City::load(const std::string& filename) {
  InputFile file(filename);
  if (!file.error().empty()) {
    return {nullptr, file.error()};
  }
  return SaveFile::read(file.stream());
}

City::Loaded City::from_text(std::string_view text) {
  std::istringstream stream{std::string(text)};
  return SaveFile::read(stream);
}

std::ostream& operator<<(std::ostream& out, const City::Coordinates& at) {
  return out << '(' << at.x << ',' << at.y << ')';
}
