#include "CityGenerator.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

#include "BuildingKind.h"
#include "CityLoader.h"
#include "SaveFile.h"

namespace {

// A city with the given kind code (0 for none) and population in each cell, column by column.
std::unique_ptr<City> restore(const CityGenerator::Options& options, const std::vector<int>& codes,
                              const std::vector<int>& populations) {
  CityLoader loader(options.grid_size, options.budget, options.turn);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    loader.place_next(BuildingKind::find(codes[i]), populations[i]);
  }
  return loader.finish();
}

}  // namespace

std::unique_ptr<City> CityGenerator::city(const Options& options) {
  std::mt19937 random(options.seed);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> kind(1, static_cast<int>(BuildingKind::ALL.size()));
  std::uniform_int_distribution<int> population(options.min_population, options.max_population);
  std::uniform_int_distribution<std::size_t> choice(
      0, std::max<std::size_t>(options.population_choices.size(), 1) - 1);
  auto is_residential = [](int code) {
    return code != 0 && BuildingKind::find(code)->category == Building::RESIDENTIAL;
  };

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
      populations[i] = options.population_choices.empty()
                           ? population(random)
                           : options.population_choices[choice(random)];
    }
  }
  if (!options.populations_up_to_maximum) {
    return restore(options, codes, populations);
  }
  // A home's maximum depends on its neighbours: the city without inhabitants tells it.
  const std::unique_ptr<City> empty = restore(options, codes, populations);
  for (std::size_t i = 0; i < cells; ++i) {
    if (is_residential(codes[i])) {
      const auto x = static_cast<int>(i / static_cast<std::size_t>(options.grid_size));
      const auto y = static_cast<int>(i % static_cast<std::size_t>(options.grid_size));
      const int maximum = empty->get_at(x, y)->get_max_population();
      std::uniform_int_distribution<int> up_to(std::min(options.min_population, maximum), maximum);
      populations[i] = up_to(random);
    }
  }
  return restore(options, codes, populations);
}

std::string CityGenerator::save_text(const Options& options) {
  return SaveFile::text(*city(options));
}

bool CityGenerator::save_file(const Options& options, const std::string& filename) {
  return SaveFile::save(*city(options), filename).ok();
}
