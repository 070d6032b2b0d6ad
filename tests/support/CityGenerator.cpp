#include "CityGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <fstream>
#include <random>
#include <vector>

namespace {

bool is_residential(int code) {
  return code == Building::HOUSE || code == Building::APARTMENT;
}

// The maximum population of the residential building at `cell` of a column-major grid of
// kind codes (0 for an empty cell).
int maximum_at(const std::vector<int>& codes, int grid_size, std::size_t cell) {
  const int x = static_cast<int>(cell / static_cast<std::size_t>(grid_size));
  const int y = static_cast<int>(cell % static_cast<std::size_t>(grid_size));
  int homes_around = 0;
  const std::array<std::array<int, 2>, 4> around{{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
  for (const auto& [nx, ny] : around) {
    if (nx >= 0 && nx < grid_size && ny >= 0 && ny < grid_size &&
        is_residential(codes[static_cast<std::size_t>(nx) * static_cast<std::size_t>(grid_size) +
                             static_cast<std::size_t>(ny)])) {
      ++homes_around;
    }
  }
  return (codes[cell] == Building::HOUSE ? 50 : 250) * (1 + homes_around);
}

}  // namespace

std::string CityGenerator::save_text(const Options& options) {
  std::mt19937 random(options.seed);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> kind(Building::CLINIC, Building::APARTMENT);
  std::uniform_int_distribution<int> population(options.min_population, options.max_population);

  // Draws come in the same order for the same options: per cell, the chance of being empty,
  // then the kind, then (unless populations follow the maxima) the population.
  const std::size_t cells =
      static_cast<std::size_t>(options.grid_size) * static_cast<std::size_t>(options.grid_size);
  std::vector<int> codes(cells, 0);
  std::vector<int> populations(cells, 0);
  for (std::size_t i = 0; i < cells; ++i) {
    if (percent(random) < options.empty_percent) {
      continue;
    }
    codes[i] = kind(random);
    if (is_residential(codes[i]) && !options.populations_up_to_maximum) {
      populations[i] = population(random);
    }
  }
  if (options.populations_up_to_maximum) {
    for (std::size_t i = 0; i < cells; ++i) {
      if (is_residential(codes[i])) {
        const int maximum = maximum_at(codes, options.grid_size, i);
        std::uniform_int_distribution<int> up_to(std::min(options.min_population, maximum),
                                                 maximum);
        populations[i] = up_to(random);
      }
    }
  }

  std::string text;
  text.reserve(cells * 5 + 40);
  std::array<char, 16> digits{};
  auto write_number = [&](int value) {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.append(digits.data(), result.ptr);
  };
  for (int header : {options.grid_size, options.budget, options.turn}) {
    write_number(header);
    text += '\n';
  }
  for (std::size_t i = 0; i < cells; ++i) {
    write_number(codes[i]);
    if (is_residential(codes[i])) {
      text += ' ';
      write_number(populations[i]);
    }
    text += '\n';
  }
  return text;
}

std::unique_ptr<City> CityGenerator::city(const Options& options) {
  return City::from_text(save_text(options)).city;
}

bool CityGenerator::save_file(const Options& options, const std::string& filename) {
  std::ofstream file(filename, std::ios::binary | std::ios::trunc);
  const std::string text = save_text(options);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  return static_cast<bool>(file);
}
