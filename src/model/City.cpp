#include "City.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "BuildingKind.h"
#include "Residential.h"

namespace {

// Each kind's mine factor by its code, 0 for the codes of no mine, so that a turn reads it
// without finding the kind's row.
constexpr std::array<int, Building::TYPE_COUNT + 1> mine_factors_by_code() {
  std::array<int, Building::TYPE_COUNT + 1> factors{};
  for (const KindFacts& kind : KindFacts::ALL) {
    factors[kind.type] = kind.mine_factor();
  }
  return factors;
}
constexpr std::array<int, Building::TYPE_COUNT + 1> MINE_FACTORS = mine_factors_by_code();
// Whether each code is a home's, read the same way.
constexpr std::array<bool, Building::TYPE_COUNT + 1> HOMES = [] {
  std::array<bool, Building::TYPE_COUNT + 1> homes{};
  for (const KindFacts& kind : KindFacts::ALL) {
    homes[kind.type] = kind.category == Building::RESIDENTIAL;
  }
  return homes;
}();

// A pass that visits a column kind by kind sorts its cells by code (0 for an empty cell) first,
// in room for every code of a column of the largest city.
constexpr std::size_t SORT_CODES = BuildingKind::ALL.size() + 1;
constexpr std::size_t SORT_ROOM = SORT_CODES * City::MAX_LOADED_GRID_SIZE;

// The first of the figures whose running value differs from its recount, if any.
std::optional<FigureDrift> first_drift(std::initializer_list<FigureDrift> compared) {
  for (const FigureDrift& figure : compared) {
    if (figure.kept != figure.recounted) {
      return figure;
    }
  }
  return std::nullopt;
}

}  // namespace

City::City(int grid_size) : City(grid_size, STARTING_BUDGET, FIRST_TURN) {
  checked("founding the city", {0, 0}, true);
}

City::City(int grid_size, int budget, int turn)
    : buildings(static_cast<std::size_t>(grid_size) * static_cast<std::size_t>(grid_size)),
      grid_size(grid_size),
      budget(budget),
      turn(turn) {}

// Every product of a figure is formed in 64 bits: a loaded home may hold -2^31 people, whose
// removal adds 2^31.
City::BuildingSums& City::BuildingSums::operator+=(const BuildingSums& more) {
  population += more.population;
  population_growth_rate += more.population_growth_rate;
  max_population += more.max_population;
  for (std::size_t code = 0; code < mines.size(); ++code) {
    mines[code] += more.mines[code];
  }
  return *this;
}

// Inline, as count() below: a large city counts a million buildings as it loads.
inline void City::count(BuildingSums& sums, std::size_t cell, const Building& building, int step) {
  const std::uint8_t code = buildings.code_at(cell);
  const int population = building.get_population();
  const int max_population = building.get_max_population();
  sums.population += std::int64_t{step} * population;
  sums.population_growth_rate +=
      std::int64_t{step} * building.get_population_growth_rate_contribution();
  sums.max_population += std::int64_t{step} * max_population;
  sums.mines[code] += step;
  if (HOMES[code]) {
    count_home(building, population, max_population, mine_factor_around(cell), step);
  }
}

void City::count(std::size_t cell, const Building& building, int step) {
  count(totals, cell, building, step);
}

void City::count_home(const Building& home, int population, int max_population, int mine_factor,
                      int step) {
  const std::int64_t quota = std::int64_t{max_population} - population;
  if (population < 0 || population > HomeQuotas::QUOTA_RANGE || !HomeQuotas::counts(quota)) {
    totals.odd_homes += step;
    return;
  }
  totals.served += std::int64_t{step} * population * mine_factor;
  totals.quotas.note(
      home.number_neighboring_health_buildings() - home.number_neighboring_gold_mines(), population,
      quota, step);
}

int City::mine_factor_around(std::size_t cell) const {
  int factor = 0;
  for (const std::uint8_t code : buildings.codes_around(cell)) {
    factor += MINE_FACTORS[code];
  }
  return factor;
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
      visit(cell_of(at), *building);
    }
    for_each_neighbor(at, [&](Building& neighbor, std::size_t cell) { visit(cell, neighbor); });
  };
  around([&](std::size_t cell, const Building& building) { count(cell, building, -1); });
  change();
  around([&](std::size_t cell, const Building& building) { count(cell, building, 1); });
}

bool City::construct_at(Building::Type type, const Coordinates& at) {
  if (!can_construct(type, at)) {
    return false;
  }
  const Building& built = place_at(BuildingKind::of(type), at, 0);
  budget -= built.get_cost();
  checked("the construction", at, false);
  return true;
}

namespace {

City::Yield yield_of(const Building& building) {
  return {building.get_population_growth_rate_contribution(), building.get_max_population(),
          building.get_population(), building.get_population_growth(), building.get_revenue()};
}

}  // namespace

City::Yield City::preview(const BuildingKind& kind, const Coordinates& at) const {
  // A slot of its own, outside the arena: the grid never sees it.
  const BuildingArena::Trial trial(buildings, kind, *this);
  for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
    trial.building().register_neighboring_building(&neighbor);
  });
  return yield_of(trial.building());
}

City::Yield City::yield_at(const Coordinates& at) const {
  const Building* there = is_inside(at) ? building_at(at) : nullptr;
  return there != nullptr ? yield_of(*there) : Yield{};
}

bool City::restore_at(const BuildingKind& kind, const Coordinates& at, int population) {
  if (!is_inside(at) || !is_empty_at(at)) {
    return false;
  }
  place_at(kind, at, population);
  checked("restoring a building", at, false);
  return true;
}

Building& City::place_at(const BuildingKind& kind, const Coordinates& at, int population) {
  Building* placed = nullptr;
  change_at(at, [&] {
    Building& built = buildings.make(cell_of(at), kind, *this, population);
    for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
      neighbor.register_neighboring_building(&built);
      built.register_neighboring_building(&neighbor);
    });
    placed = &built;
  });
  return *placed;
}

bool City::demolish_at(const Coordinates& at) {
  if (building_at(at) == nullptr) {
    return false;
  }
  remove_at(at);
  checked("the demolition", at, false);
  return true;
}

void City::remove_at(const Coordinates& at) {
  Building* doomed = building_at(at);
  change_at(at, [&] {
    for_each_neighbor(at, [&](Building& neighbor, std::size_t) {
      // Links are made in pairs, so each of the two holds the other.
      [[maybe_unused]] const bool held = neighbor.deregister_neighboring_building(doomed);
      [[maybe_unused]] const bool held_back = doomed->deregister_neighboring_building(&neighbor);
      assert(held && held_back);
    });
    buildings.destroy(cell_of(at));
  });
}

template <typename Visit>
void City::for_each_building(Visit visit) const {
  // Room on the stack: a pass that reads the city needs no memory, so that what follows an
  // action (its outlook) cannot fail once the action is done.
  std::array<std::uint32_t, SORT_ROOM> by_kind;
  for (int x = 0; x < grid_size; ++x) {
    for_each_cell_in_column(x, by_kind, [&](std::size_t cell, const BuildingKind&) {
      visit(cell, *buildings.at(cell));
    });
  }
}

template <typename Visit>
void City::for_each_cell_in_column(int x, std::span<std::uint32_t> by_kind, Visit visit) const {
  // The buildings of one kind after those of another: each call on a building then goes where
  // the call before it went, which the processor foresees, where a random mix of kinds would
  // have it guess wrong at nearly every building.
  const auto column = static_cast<std::size_t>(grid_size);
  assert(by_kind.size() >= SORT_CODES * column);
  constexpr std::size_t CODES = SORT_CODES;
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
    const BuildingKind& kind = BuildingKind::of(static_cast<Building::Type>(code));
    for (std::size_t i = 0; i < count[code]; ++i) {
      visit(by_kind[code * column + i], kind);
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
  if (const std::optional<Outlook> running = running_outlook()) {
    return *running;
  }
  return sum_outlook();
}

std::optional<City::Outlook> City::running_outlook() const {
  std::int64_t revenue = 0;
  if (totals.odd_homes > 0 || !running_revenue(revenue)) {
    return std::nullopt;
  }
  const int rate = get_population_growth_rate();
  const std::int64_t growth =
      totals.quotas.growth([rate](int pull) { return Residential::wanted_growth(pull, rate); });
  return Outlook{saturate(revenue), saturate(growth)};
}

City::Outlook City::sum_outlook() const {
  return read_outlook([](std::size_t, int) {});
}

bool City::running_revenue(std::int64_t& revenue) const {
  // With no odd home, a mine serves its neighbours' population unsaturated, at most
  // NEIGHBOR_SLOTS full homes: it earns at a limit when its factor times the city's population
  // and that reaches it. The sum holds when no mine does, or when every mine of a kind does.
  constexpr std::int64_t MOST_SERVED =
      std::int64_t{HomeQuotas::QUOTA_RANGE} * Building::NEIGHBOR_SLOTS;
  constexpr std::int64_t LIMIT = std::numeric_limits<int>::max();
  const std::int64_t population = get_population();
  std::int64_t earned = 0;
  bool every_mine_at_limit = false;
  std::int64_t mines_below_limit = 0;
  for (std::size_t code = 0; code < totals.mines.size(); ++code) {
    const std::int64_t factor = MINE_FACTORS[code];
    if (totals.mines[code] == 0 || factor == 0) {
      continue;
    }
    if (factor * population > LIMIT) {
      earned += totals.mines[code] * LIMIT;
      every_mine_at_limit = true;
    } else if (factor * (population + MOST_SERVED) <= LIMIT) {
      earned += factor * totals.mines[code] * population;
      mines_below_limit += totals.mines[code];
    } else {
      return false;
    }
  }
  // `served` adds up what homes give the mines beside them: of one kind alone, when the others
  // earn at the limit, it cannot be told apart.
  if (every_mine_at_limit && mines_below_limit > 0) {
    return false;
  }
  revenue = every_mine_at_limit ? earned : earned + totals.served;
  return true;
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

City::NextTurn City::get_next_turn() const {
  if (const std::optional<NextTurn> running = running_next_turn()) {
    return *running;
  }
  return sum_next_turn().next;
}

City::NextTurn City::next_turn_of(std::int64_t population_change, int revenue) const {
  return {
      std::int64_t{saturate(totals.population + population_change)} - saturate(totals.population),
      std::int64_t{saturate(std::int64_t{budget} + revenue)} - budget};
}

std::optional<City::NextTurn> City::running_next_turn() const {
  std::int64_t revenue = 0;
  if (totals.odd_homes > 0 || !running_revenue(revenue)) {
    return std::nullopt;
  }
  const int rate = get_population_growth_rate();
  const std::optional<std::int64_t> held = totals.quotas.held_growth(
      [rate](int pull) { return Residential::wanted_growth(pull, rate); });
  if (!held) {
    return std::nullopt;
  }
  return next_turn_of(*held, saturate(revenue));
}

City::SummedTurn City::sum_next_turn() const {
  // The turn's own pass, with each home's growth held as the home holds it when it grows.
  std::int64_t population_change = 0;
  const Outlook outlook = read_outlook([&](std::size_t cell, int grown) {
    const Building& home = *buildings.at(cell);
    if (buildings.kind_at(cell)->category == Building::RESIDENTIAL) {
      const int before = home.get_population();
      population_change +=
          Residential::held_population(before, grown, home.get_max_population()) - before;
    }
  });
  return {outlook, next_turn_of(population_change, outlook.revenue)};
}

void City::move_to_next_turn() {
  play_turn(nullptr);
}

void City::move_to_next_turn(HomeChanges& changes) {
  changes.clear();
  changes.reserve(homes());
  play_turn(&changes);
}

std::size_t City::homes() const {
  std::int64_t homes = 0;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    homes += kind.category == Building::RESIDENTIAL ? totals.mines[kind.type] : 0;
  }
  return static_cast<std::size_t>(homes);
}

void City::play_turn(HomeChanges* changes) {
  // A double buffer a column wide: every building reads the city as it stood before the turn,
  // since a column's homes grow only once the next column, the last whose buildings see them,
  // has been read, and the totals that buildings read take the turn's changes only at the end.
  // The turn counts only once all of it has been applied. Only homes grow, so only their growth
  // is kept, a column at a time: the turn needs no memory of its own.
  std::array<std::uint32_t, SORT_ROOM> by_kind;
  std::array<std::array<HomeGrowth, MAX_LOADED_GRID_SIZE>, 2> growth;
  std::array<std::size_t, 2> homes_in{};
  std::int64_t revenue = 0;
  TotalsChange change;
  for (int x = 0; x <= grid_size; ++x) {
    const auto now = static_cast<std::size_t>(x % 2);
    const std::size_t before = 1 - now;
    if (x < grid_size) {
      homes_in[now] = 0;
      for_each_cell_in_column(x, by_kind, [&](std::size_t cell, const BuildingKind& kind) {
        const Building& building = *buildings.at(cell);
        revenue += building.get_revenue();
        growth[now][homes_in[now]] = {static_cast<std::uint32_t>(cell),
                                      building.get_population_growth()};
        homes_in[now] += kind.category == Building::RESIDENTIAL ? 1 : 0;
      });
    }
    if (x > 0) {
      apply_growth(std::span(growth[before]).first(homes_in[before]), change, changes);
    }
  }
  totals.population += change.population;
  totals.population_growth_rate += change.population_growth_rate;
  budget = saturate(std::int64_t{budget} + saturate(revenue));
  turn = saturate(std::int64_t{turn} + 1);
  checked("the turn", {0, 0}, true);
}

void City::apply_growth(std::span<const HomeGrowth> growth, TotalsChange& change,
                        HomeChanges* changes) {
  // Growth changes only the figures that follow a home's own population: none that the totals
  // keep reads a neighbour's population, nor does a maximum.
  for (const auto& [cell, amount] : growth) {
    Building& home = *buildings.at(cell);
    const int population = home.get_population();
    const int contribution = home.get_population_growth_rate_contribution();
    home.increase_population(amount);
    // Most homes of a grown city are full: theirs is the same figure as before.
    const int grown = home.get_population();
    if (grown == population) {
      continue;
    }
    change.population += std::int64_t{grown} - population;
    change.population_growth_rate +=
        std::int64_t{home.get_population_growth_rate_contribution()} - contribution;
    const int max_population = home.get_max_population();
    const int factor = mine_factor_around(cell);
    count_home(home, population, max_population, factor, -1);
    count_home(home, grown, max_population, factor, 1);
    if (changes != nullptr) {
      changes->note(cell, population, grown, max_population);
    }
  }
}

void City::restore_populations(const HomeChanges& changes) {
  // As a turn applies its growth: the homes come in the turn's order, a few read ahead so that
  // each is fetched while those before it are put back. Homes stand in no regular pattern, so
  // the processor cannot guess where the next one is; the list says it.
  constexpr std::size_t AHEAD = 8;
  std::array<HomeChanges::Home, AHEAD> ahead{};
  std::size_t read = 0;
  HomeChanges::Reader reader(changes);
  for (; read < AHEAD; ++read) {
    const std::optional<HomeChanges::Home> next = reader.next();
    if (!next) {
      break;
    }
    ahead[read] = *next;
    buildings.prefetch(next->cell);
  }
  for (std::size_t i = 0; i < read; ++i) {
    const HomeChanges::Home home_changed = ahead[i % AHEAD];
    if (const std::optional<HomeChanges::Home> next = reader.next()) {
      ahead[read++ % AHEAD] = *next;
      buildings.prefetch(next->cell);
    }
    restore_home(home_changed);
  }
  checked("restoring the homes of a turn", {0, 0}, true);
}

void City::restore_home(const HomeChanges::Home& changed) {
  const std::size_t cell = changed.cell;
  const BuildingKind* kind = buildings.kind_at(cell);
  if (kind == nullptr || kind->category != Building::RESIDENTIAL) {
    return;
  }
  Building* home = buildings.at(cell);
  const int population = home->get_population();
  const int contribution = home->get_population_growth_rate_contribution();
  const int max_population = home->get_max_population();
  const std::int64_t restored = changed.before(population, max_population);
  if (restored < std::numeric_limits<int>::min() || restored > std::numeric_limits<int>::max()) {
    return;  // never noted by a turn: a population is a 32-bit number
  }
  const std::int64_t change = restored - population;
  if (restored >= 0 && restored <= max_population && change >= std::numeric_limits<int>::min() &&
      change <= std::numeric_limits<int>::max()) {
    home->increase_population(static_cast<int>(change));
  } else {
    // A home holds a population beyond its bounds only as it was given: it is made again with
    // it, in the same slot, where its neighbours still find it.
    home = &buildings.remake(cell, static_cast<int>(restored));
  }
  const int factor = mine_factor_around(cell);
  totals.population += change;
  totals.population_growth_rate +=
      std::int64_t{home->get_population_growth_rate_contribution()} - contribution;
  count_home(*home, population, max_population, factor, -1);
  count_home(*home, static_cast<int>(restored), max_population, factor, 1);
}

City::Restorer::Restorer(int grid_size, int budget, int turn)
    : city(new City(grid_size, budget, turn)),
      column(static_cast<std::size_t>(grid_size)),
      by_kind(std::make_unique_for_overwrite<std::uint32_t[]>(SORT_CODES * column)),
      populations(std::make_unique_for_overwrite<int[]>(2 * column)),
      column_end(column),
      cells(city->buildings.size()) {}

void City::Restorer::end_column() {
  if (x > 0) {
    city->make_restored_column(x - 1, std::span(by_kind.get(), SORT_CODES * column),
                               std::span(populations.get() + (x - 1) % 2 * column, column));
  }
  ++x;
  column_end += column;
}

std::unique_ptr<City> City::Restorer::finish() {
  if (city == nullptr || cell < cells) {
    return nullptr;
  }
  const int last = city->grid_size - 1;
  city->make_restored_column(last, std::span(by_kind.get(), SORT_CODES * column),
                             std::span(populations.get() + last % 2 * column, column));
  city->checked("loading the city", {0, 0}, true);
  return std::move(city);
}

void City::make_restored_column(int x, std::span<std::uint32_t> by_kind,
                                std::span<const int> populations) {
  // Each building registers its own neighbours; since every building does, every link ends up
  // made in both directions. Each step writes only to the building at hand and reads the
  // neighbours' kinds from the arena. The building's figures are complete once its links are,
  // and are counted at once; the column's sums join the totals at its end, kept meanwhile
  // where nothing a building does can change them, so that the processor keeps them at hand.
  const auto column = static_cast<std::size_t>(grid_size);
  const std::size_t top = cell_of({x, 0});
  BuildingSums sums;
  for_each_cell_in_column(x, by_kind, [&](std::size_t cell, const BuildingKind& kind) {
    const auto y = static_cast<int>(cell - top);
    Building& building = buildings.make(cell, kind, *this, populations[cell - top]);
    std::array<std::size_t, Building::NEIGHBOR_SLOTS> around{};
    std::size_t found = 0;
    const auto add = [&](bool inside, std::size_t next) {
      if (inside && buildings.code_at(next) != 0) {
        around[found++] = next;
      }
    };
    add(x > 0, cell - column);
    add(x < grid_size - 1, cell + column);
    add(y > 0, cell - 1);
    add(y < grid_size - 1, cell + 1);
    buildings.link(cell, std::span(around).first(found));
    count(sums, cell, building, 1);
  });
  totals += sums;
}

void City::checked(const char* action, const Coordinates& at, bool whole_city) {
  if constexpr (CHECKS_FIGURES) {
    if (!whole_city && buildings.size() > CHECKED_CELLS) {
      unchecked_cells += CHECKED_CELLS;
      if (unchecked_cells < buildings.size()) {
        return;
      }
    }
    unchecked_cells = 0;
    if (const std::optional<FigureDrift> drifted = drift()) {
      std::ostringstream named;
      named << action;
      if (!whole_city) {
        named << " at " << at;
      }
      FigureCheck::fail(named.str(), *drifted);
    }
  }
}

std::optional<FigureDrift> City::drift() const try {
  // Everything is recounted straight from the grid: which kind stands in each cell, and each
  // building's own figures.
  const std::size_t cells = buildings.size();
  const auto column = static_cast<std::size_t>(grid_size);
  // Each in-grid neighbour of a cell, as for_each_neighbor finds them, empty or not.
  const auto around = [&](std::size_t cell, auto visit) {
    const std::size_t x = cell / column;
    const std::size_t y = cell % column;
    if (x > 0) {
      visit(cell - column);
    }
    if (x + 1 < column) {
      visit(cell + column);
    }
    if (y > 0) {
      visit(cell - 1);
    }
    if (y + 1 < column) {
      visit(cell + 1);
    }
  };
  // Every total but the quotas; the homes the quotas count are listed, to be counted below.
  struct {
    std::int64_t population = 0;
    std::int64_t population_growth_rate = 0;
    std::int64_t max_population = 0;
    std::array<std::int64_t, Building::TYPE_COUNT + 1> mines{};
    std::int64_t served = 0;
    std::int64_t odd_homes = 0;
  } recounted;
  struct Home {
    int pull;
    int population;
    std::int64_t quota;
  };
  std::vector<Home> homes_counted;
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const Building* building = buildings.at(cell);
    if (building == nullptr) {
      continue;
    }
    const BuildingKind& kind = *buildings.kind_at(cell);
    int health = 0;
    int homes = 0;
    int gold_mines = 0;
    int mine_factor = 0;
    around(cell, [&](std::size_t next) {
      if (const BuildingKind* beside = buildings.kind_at(next)) {
        health += beside->category == Building::HEALTH ? 1 : 0;
        homes += beside->category == Building::RESIDENTIAL ? 1 : 0;
        gold_mines += beside->type == Building::GOLD_MINE ? 1 : 0;
        mine_factor += beside->mine_factor();
      }
    });
    const std::pair<int, int> counted[] = {
        {building->number_neighboring_health_buildings(), health},
        {building->number_neighboring_residential_buildings(), homes},
        {building->number_neighboring_gold_mines(), gold_mines}};
    for (const auto& [kept, fresh] : counted) {
      if (kept != fresh) {
        std::ostringstream named;
        named << "the neighbours counted by the building at "
              << Coordinates{static_cast<int>(cell / column), static_cast<int>(cell % column)};
        return FigureDrift{named.str(), kept, fresh};
      }
    }
    const int population = building->get_population();
    recounted.population += population;
    recounted.population_growth_rate += building->get_population_growth_rate_contribution();
    recounted.max_population += building->get_max_population();
    recounted.mines[kind.type] += 1;
    if (kind.category == Building::RESIDENTIAL) {
      const std::int64_t quota = std::int64_t{building->get_max_population()} - population;
      if (population < 0 || population > HomeQuotas::QUOTA_RANGE || !HomeQuotas::counts(quota)) {
        recounted.odd_homes += 1;
      } else {
        recounted.served += std::int64_t{population} * mine_factor;
        homes_counted.push_back({health - gold_mines, population, quota});
      }
    }
  }
  if (std::optional<FigureDrift> drifted = first_drift({
          {"the population", totals.population, recounted.population},
          {"the growth rate", totals.population_growth_rate, recounted.population_growth_rate},
          {"the maximum population", totals.max_population, recounted.max_population},
          {"what homes give the mines beside them", totals.served, recounted.served},
          {"the homes outside what play makes", totals.odd_homes, recounted.odd_homes},
      })) {
    return drifted;
  }
  for (std::size_t code = 0; code < totals.mines.size(); ++code) {
    if (totals.mines[code] != recounted.mines[code]) {
      const BuildingKind* kind = BuildingKind::find(static_cast<int>(code));
      return FigureDrift{"the buildings of kind " + std::string(kind ? kind->name : "none"),
                         totals.mines[code], recounted.mines[code]};
    }
  }
  // The homes counted afresh, in room kept empty from one check to the next: new histograms
  // at every check would cost more than all the rest of it.
  static thread_local HomeQuotas fresh;
  const auto count_in_fresh = [&](int step) {
    for (const Home& home : homes_counted) {
      fresh.note(home.pull, home.population, home.quota, step);
    }
  };
  count_in_fresh(1);
  std::optional<FigureDrift> quotas = totals.quotas.drift_from(fresh);
  count_in_fresh(-1);
  if (quotas) {
    quotas->figure = "the homes' quotas: " + quotas->figure;
    return quotas;
  }
  // The outlook and the next turn, from the running figures where the city reads them so,
  // against the turn's own pass.
  const SummedTurn summed = sum_next_turn();
  if (const std::optional<Outlook> outlook = running_outlook()) {
    if (std::optional<FigureDrift> drifted = first_drift({
            {"the revenue", outlook->revenue, summed.outlook.revenue},
            {"the population change", outlook->population_growth, summed.outlook.population_growth},
        })) {
      return drifted;
    }
  }
  if (const std::optional<NextTurn> next = running_next_turn()) {
    return first_drift({
        {"the next turn's population change", next->population_change,
         summed.next.population_change},
        {"the next turn's budget change", next->budget_change, summed.next.budget_change},
    });
  }
  return std::nullopt;
} catch (const std::bad_alloc&) {
  return std::nullopt;  // a check that cannot be made changes nothing
}

std::uint64_t City::fingerprint() const {
  // FNV-1a over 64-bit words, one for each figure a save writes.
  std::uint64_t sum = 0xcbf29ce484222325u;
  const auto add = [&sum](std::uint64_t word) { sum = (sum ^ word) * 0x100000001b3u; };
  add(static_cast<std::uint32_t>(grid_size));
  add(static_cast<std::uint32_t>(budget));
  add(static_cast<std::uint32_t>(turn));
  for (std::size_t cell = 0; cell < buildings.size(); ++cell) {
    // Only a home has people: the others are not asked.
    const std::uint8_t code = buildings.code_at(cell);
    const std::uint64_t population =
        HOMES[code] ? static_cast<std::uint32_t>(buildings.at(cell)->get_population()) : 0;
    add(code | population << 8);
  }
  return sum;
}

std::ostream& operator<<(std::ostream& out, const City::Coordinates& at) {
  return out << '(' << at.x << ',' << at.y << ')';
}

City::Figures City::tried_figures() const {
  Figures figures{budget, get_population(), get_max_population(), get_population_growth_rate(),
                  running_outlook()};
  if (!figures.outlook && buildings.size() <= CHECKED_CELLS) {
    figures.outlook = sum_outlook();
  }
  return figures;
}

City::Figures City::figures_after_construct(const BuildingKind& kind, const Coordinates& at) {
  assert(is_inside(at) && is_empty_at(at));
  const Building& tried = place_at(kind, at, 0);
  Figures after = tried_figures();
  // As construct_at charges it, without the budget ever holding a figure below its limit.
  after.budget = saturate(std::int64_t{budget} - tried.get_cost());
  remove_at(at);
  return after;
}

City::Figures City::figures_after_demolish(const Coordinates& at) {
  const Building* there = building_at(at);
  assert(there != nullptr);
  const BuildingKind& kind = *get_kind_at(at);
  // A home comes back with the population it had, taken as given, as undoing a demolition
  // brings it back.
  const int population = there->get_population();
  remove_at(at);
  const Figures after = tried_figures();
  place_at(kind, at, population);
  return after;
}
