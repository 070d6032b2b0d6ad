#include "CityGenerator.h"

#include <random>
#include <sstream>

std::string CityGenerator::save_text(const Options& options) {
  std::mt19937 random(options.seed);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> kind(Building::CLINIC, Building::APARTMENT);
  std::uniform_int_distribution<int> population(options.min_population, options.max_population);

  std::ostringstream text;
  text << options.grid_size << '\n' << options.budget << '\n' << options.turn << '\n';
  const long long cells = static_cast<long long>(options.grid_size) * options.grid_size;
  for (long long i = 0; i < cells; ++i) {
    if (percent(random) < options.empty_percent) {
      text << "0\n";
      continue;
    }
    const int code = kind(random);
    text << code;
    if (code == Building::HOUSE || code == Building::APARTMENT) {
      text << ' ' << population(random);
    }
    text << '\n';
  }
  return text.str();
}

std::unique_ptr<City> CityGenerator::city(const Options& options) {
  return City::from_text(save_text(options)).city;
}
