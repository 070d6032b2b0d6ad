#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "City.h"

// Makes cities to order for tests and benchmarks: the same options give the same city.
class CityGenerator {
 public:
  struct Options {
    int grid_size = 10;
    std::uint32_t seed = 1;
    // Chance, in percent, that a cell is left empty.
    int empty_percent = 20;
    // Residential populations are drawn from [min_population, max_population]. The defaults
    // stay within what play can produce; a wider range imitates a hand-edited save file.
    int min_population = 0;
    int max_population = 250;
    // When set, each residential population is drawn from [min_population, the maximum its
    // building has in this city] instead, and max_population is not used: a city as full as
    // play could make it.
    bool populations_up_to_maximum = false;
    // When not empty, each residential population is one of these, each as likely, instead of
    // one drawn from [min_population, max_population]: figures at the very limits, say, which
    // a draw from the whole range of an int almost never gives.
    std::vector<int> population_choices;
    int budget = 150;
    int turn = 1;
  };

  static std::unique_ptr<City> city(const Options& options);
  // The same city as the text of its save file.
  static std::string save_text(const Options& options);
  // Saves the same city to the file; false when it cannot be saved.
  [[nodiscard]] static bool save_file(const Options& options, const std::string& filename);
};
