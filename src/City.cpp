#include "City.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "Apartment.h"
#include "AtomicFile.h"
#include "Clinic.h"
#include "GoldMine.h"
#include "Hospital.h"
#include "House.h"
#include "InputFile.h"
#include "Saturation.h"
#include "SilverMine.h"

namespace {

// A new building of the kind the code names, or null when it names none. Only residential
// kinds keep the population.
std::unique_ptr<Building> make_building(Building::Type type, City& city, int population) {
  switch (type) {
    case Building::CLINIC:
      return std::make_unique<Clinic>(city);
    case Building::HOSPITAL:
      return std::make_unique<Hospital>(city);
    case Building::SILVER_MINE:
      return std::make_unique<SilverMine>(city);
    case Building::GOLD_MINE:
      return std::make_unique<GoldMine>(city);
    case Building::HOUSE:
      return std::make_unique<House>(city, population);
    case Building::APARTMENT:
      return std::make_unique<Apartment>(city, population);
  }
  return nullptr;
}

bool is_known_type(int code) {
  return code >= Building::CLINIC && code <= Building::APARTMENT;
}

// Reads whitespace-separated whole numbers from a stream one word at a time. It never holds
// more than a chunk of the file and one word, so a huge or endless file is refused at its first
// bad word instead of being read whole.
class NumberReader {
 public:
  enum class Result { NUMBER, END, NOT_A_NUMBER, READ_ERROR };

  explicit NumberReader(std::istream& source) : source(source) {}

  Result next(int& value) {
    std::string word;
    int c = skip_whitespace();
    while (c != EOF && !is_whitespace(c)) {
      if (word.size() == MAX_WORD_LENGTH) {
        return Result::NOT_A_NUMBER;
      }
      word.push_back(static_cast<char>(c));
      c = next_char();
    }
    if (source.bad()) {
      return Result::READ_ERROR;
    }
    if (word.empty()) {
      return Result::END;
    }
    return parse(word, value) ? Result::NUMBER : Result::NOT_A_NUMBER;
  }

 private:
  // Far longer than any 32-bit number needs, leading zeros included.
  static constexpr std::size_t MAX_WORD_LENGTH = 64;

  static bool is_whitespace(int c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
  }

  // A sign, then digits only, and a value that fits in 32 bits.
  static bool parse(std::string_view word, int& value) {
    if (word.front() == '+') {
      word.remove_prefix(1);
      if (word.empty() || word.front() == '-') {
        return false;
      }
    }
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc{} && stop == end;
  }

  int next_char() {
    if (position == filled) {
      source.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      filled = static_cast<std::size_t>(source.gcount());
      position = 0;
      if (filled == 0) {
        return EOF;
      }
    }
    return static_cast<unsigned char>(buffer[position++]);
  }

  int skip_whitespace() {
    int c = next_char();
    while (c != EOF && is_whitespace(c)) {
      c = next_char();
    }
    return c;
  }

  std::istream& source;
  std::array<char, 1 << 16> buffer{};
  std::size_t position = 0;
  std::size_t filled = 0;
};

// Asks the processor to start fetching a building that a pass over the grid will soon reach
// through its neighbour in the previous column. Only a hint: it changes no result, and a null
// pointer is harmless.
inline void prefetch(const Building* building) {
#if defined(__GNUC__)
  __builtin_prefetch(building);
#else
  (void)building;
#endif
}

std::string reason(NumberReader::Result result, const std::string& what) {
  switch (result) {
    case NumberReader::Result::END:
      return what + " is missing";
    case NumberReader::Result::READ_ERROR:
      return "the file cannot be read";
    default:
      return what + " is not a whole number within 32 bits";
  }
}

}  // namespace

City::City(int grid_size) : City(grid_size, STARTING_BUDGET, FIRST_TURN) {}

City::City(int grid_size, int budget, int turn)
    : grid(static_cast<std::size_t>(grid_size) * static_cast<std::size_t>(grid_size)),
      grid_size(grid_size),
      budget(budget),
      turn(turn) {}

City::~City() {
  // Buildings go column by column, rows in order. None unlinks itself from its neighbours, so
  // the order is safe whatever it is.
  for (auto& building : grid) {
    building.reset();
  }
}

bool City::is_inside(const Coordinates& at) const {
  return at.x >= 0 && at.x < grid_size && at.y >= 0 && at.y < grid_size;
}

Building* City::get_at(const Coordinates& at) const {
  return is_inside(at) ? grid[index_of(at)].get() : nullptr;
}

std::optional<int> City::get_price(Building::Type type) {
  switch (type) {
    case Building::CLINIC:
      return Clinic::COST;
    case Building::HOSPITAL:
      return Hospital::COST;
    case Building::SILVER_MINE:
      return SilverMine::COST;
    case Building::GOLD_MINE:
      return GoldMine::COST;
    case Building::HOUSE:
      return House::COST;
    case Building::APARTMENT:
      return Apartment::COST;
  }
  return std::nullopt;
}

bool City::can_construct(Building::Type type) const {
  const std::optional<int> price = get_price(type);
  return price.has_value() && budget >= *price;
}

bool City::can_construct(Building::Type type, const Coordinates& at) const {
  return is_inside(at) && is_empty_at(at) && can_construct(type);
}

template <typename Visit>
void City::for_each_neighbor(const Coordinates& at, Visit visit) const {
  const std::array<Coordinates, 4> around{
      {{at.x - 1, at.y}, {at.x + 1, at.y}, {at.x, at.y - 1}, {at.x, at.y + 1}}};
  for (const Coordinates& next : around) {
    if (Building* neighbor = get_at(next)) {
      visit(*neighbor);
    }
  }
}

bool City::construct_at(Building::Type type, const Coordinates& at) {
  if (!can_construct(type, at)) {
    return false;
  }
  std::unique_ptr<Building>& slot = cell(at);
  slot = make_building(type, *this, 0);
  Building& built = *slot;
  budget -= built.get_cost();
  for_each_neighbor(at, [&](Building& neighbor) {
    neighbor.register_neighboring_building(&built);
    built.register_neighboring_building(&neighbor);
  });
  forget_totals();
  return true;
}

bool City::demolish_at(const Coordinates& at) {
  Building* doomed = get_at(at);
  if (doomed == nullptr) {
    return false;
  }
  for_each_neighbor(at, [&](Building& neighbor) {
    neighbor.deregister_neighboring_building(doomed);
    doomed->deregister_neighboring_building(&neighbor);
  });
  cell(at).reset();
  forget_totals();
  return true;
}

template <typename Visit>
void City::for_each_building(Visit visit) const {
  // A mine asks its neighbours for their population, among them the one in the next column:
  // a whole column ahead of the pass, where memory is not fetched yet. On a large grid,
  // fetching that building early saves most of the wait.
  const std::size_t column = static_cast<std::size_t>(grid_size);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (i + column < grid.size()) {
      prefetch(grid[i + column].get());
    }
    if (grid[i]) {
      visit(i, *grid[i]);
    }
  }
}

const City::Totals& City::get_totals() const {
  if (!totals) {
    std::int64_t population = 0;
    std::int64_t population_growth_rate = 0;
    for_each_building([&](std::size_t, const Building& b) {
      population += b.get_population();
      population_growth_rate += b.get_population_growth_rate_contribution();
    });
    totals = Totals{saturate(population), saturate(population_growth_rate)};
  }
  return *totals;
}

const City::Figures& City::get_figures() const {
  if (!figures) {
    std::int64_t revenue = 0;
    std::int64_t max_population = 0;
    std::int64_t population_growth = 0;
    for_each_building([&](std::size_t, const Building& b) {
      revenue += b.get_revenue();
      max_population += b.get_max_population();
      population_growth += b.get_population_growth();
    });
    figures = Figures{saturate(revenue), saturate(max_population), saturate(population_growth)};
  }
  return *figures;
}

int City::get_population() const {
  return get_totals().population;
}

int City::get_population_growth_rate() const {
  return get_totals().population_growth_rate;
}

int City::get_revenue() const {
  return get_figures().revenue;
}

int City::get_max_population() const {
  return get_figures().max_population;
}

int City::get_population_growth() const {
  return get_figures().population_growth;
}

void City::move_to_next_turn() {
  turn = saturate(std::int64_t{turn} + 1);
  std::vector<int> growth(grid.size(), 0);
  const int revenue = compute_revenue_and_growth(growth);
  budget = saturate(std::int64_t{budget} + revenue);
  apply_growth(growth);
}

int City::compute_revenue_and_growth(std::vector<int>& growth) const {
  // Nothing changes while the city is read, so one pass gives the revenue of the populations
  // as they stand before this turn and every building's growth from that same city.
  std::int64_t revenue = 0;
  for_each_building([&](std::size_t i, const Building& b) {
    revenue += b.get_revenue();
    growth[i] = b.get_population_growth();
  });
  return saturate(revenue);
}

void City::apply_growth(const std::vector<int>& growth) {
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (grid[i]) {
      grid[i]->increase_population(growth[i]);
    }
  }
}

std::string City::to_text() const {
  std::string text;
  text.reserve(grid.size() * 4 + 40);
  std::array<char, 16> digits{};
  auto write_number = [&](int value) {
    auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.append(digits.data(), end);
  };
  for (int header : {grid_size, budget, turn}) {
    write_number(header);
    text += '\n';
  }
  for (const auto& building : grid) {
    if (!building) {
      text += "0\n";
      continue;
    }
    write_number(building->get_type());
    if (building->get_category() == Building::RESIDENTIAL) {
      text += ' ';
      write_number(building->get_population());
    }
    text += '\n';
  }
  return text;
}

std::string City::save(const std::string& filename) const {
  AtomicFile file(filename);
  file.write(to_text());
  file.commit();
  return file.error();
}

City::Loaded City::load(const std::string& filename) {
  InputFile file(filename);
  if (!file.error().empty()) {
    return {nullptr, file.error()};
  }
  return read(file.stream());
}

City::Loaded City::from_text(std::string_view text) {
  std::istringstream stream{std::string(text)};
  return read(stream);
}

City::Loaded City::read(std::istream& source) {
  NumberReader reader(source);
  // The grid size is judged as soon as it is read, so a file that gives a bad one says so
  // rather than that something after it is missing.
  int grid_size = 0;
  NumberReader::Result result = reader.next(grid_size);
  if (result != NumberReader::Result::NUMBER) {
    return {nullptr, reason(result, "the grid size")};
  }
  if (grid_size < 1 || grid_size > MAX_LOADED_GRID_SIZE) {
    return {nullptr, "the grid size " + std::to_string(grid_size) + " is not between 1 and " +
                         std::to_string(MAX_LOADED_GRID_SIZE)};
  }
  int budget = 0;
  int turn = 0;
  if ((result = reader.next(budget)) != NumberReader::Result::NUMBER) {
    return {nullptr, reason(result, "the budget")};
  }
  if ((result = reader.next(turn)) != NumberReader::Result::NUMBER) {
    return {nullptr, reason(result, "the turn")};
  }

  std::unique_ptr<City> city(new City(grid_size, budget, turn));
  for (int x = 0; x < grid_size; ++x) {
    for (int y = 0; y < grid_size; ++y) {
      int code = 0;
      int population = 0;
      result = reader.next(code);
      const bool residential = code == Building::HOUSE || code == Building::APARTMENT;
      if (result == NumberReader::Result::NUMBER && residential) {
        result = reader.next(population);
      }
      if (result != NumberReader::Result::NUMBER) {
        std::ostringstream cell_name;
        cell_name << "the cell " << Coordinates{x, y};
        return {nullptr, reason(result, cell_name.str())};
      }
      if (is_known_type(code)) {
        city->cell({x, y}) = make_building(static_cast<Building::Type>(code), *city, population);
      }
    }
  }
  city->link_all_neighbors();
  return {std::move(city), ""};
}

void City::link_all_neighbors() {
  for (int x = 0; x < grid_size; ++x) {
    for (int y = 0; y < grid_size; ++y) {
      if (Building* building = get_at(x, y)) {
        for_each_neighbor({x, y}, [&](Building& neighbor) {
          building->register_neighboring_building(&neighbor);
        });
      }
    }
  }
  forget_totals();
}

std::ostream& operator<<(std::ostream& out, const City::Coordinates& at) {
  return out << '(' << at.x << ',' << at.y << ')';
}
