// Writes the benchmarks' full city of a given side to a save file:
//   bench_make_city SIZE FILE
#include <charconv>
#include <cstring>
#include <iostream>

#include "BenchCities.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bench_make_city SIZE FILE\n";
    return 2;
  }
  int size = 0;
  const char* end = argv[1] + std::strlen(argv[1]);
  const auto parsed = std::from_chars(argv[1], end, size);
  if (parsed.ptr != end || size < 1 || size > City::MAX_LOADED_GRID_SIZE) {
    std::cerr << "SIZE must be from 1 to " << City::MAX_LOADED_GRID_SIZE << "\n";
    return 2;
  }
  if (!CityGenerator::save_file(full_city(size), argv[2])) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
