// A whole game played on the fuzzer's bytes as the player's input: the start menu, then the
// main menu until Quit or the end of the input. The sanitizers catch bad memory use, undefined
// behaviour and leaks; libFuzzer's time limit catches a game that never ends.
//
// The game runs in a scratch folder holding saved cities that the input can load by name:
// a (10 x 10, mixed), b (1 x 1), c (20 x 20, full, figures near their limits), d (cut short),
// and three whose figures lie at the 32-bit limits and beside them, as only a file gives them:
// e (3 x 3, homes of 2^31 - 1 and -2^31 people, a budget of -1), f (8 x 8, the budget and the
// turn at the top) and g (6 x 6, the budget and the turn at the bottom). After each input,
// whatever the game saved is removed and the fixtures are restored, so every input plays the
// same way whatever ran before it. The game recounts its running figures after every action
// (FigureCheck.h) and stops at the first that drifted.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CityLoader.h"
#include "FuzzSupport.h"
#include "GameEngine.h"
#include "SaveFile.h"

namespace {

// What a cell of a saved city holds: a kind's code (one that names no kind leaves the cell
// empty) and, for a home, its population.
struct Cell {
  int code;
  int population;
};

// A saved city whose cell (x, y) holds cell(x, y).
template <typename CellAt>
std::string saved_city(int grid_size, int budget, int turn, CellAt cell) {
  CityLoader loader(grid_size, budget, turn);
  for (int x = 0; x < grid_size; ++x) {
    for (int y = 0; y < grid_size; ++y) {
      const auto [code, population] = cell(x, y);
      loader.place_next(BuildingKind::find(code), population);
    }
  }
  return SaveFile::text(*loader.finish());
}

Cell mixed_cell(int x, int y) {
  return {(3 * x + 5 * y) % 9, x * y % 30};  // codes past the last kind leave the cell empty
}

Cell crowded_cell(int x, int y) {
  const int kinds = static_cast<int>(BuildingKind::ALL.size());
  return {1 + (x + 2 * y) % kinds, (x + y) % 2 == 0 ? std::numeric_limits<int>::max() - x : -y};
}

// Populations at the limits and beside them, and a few that play makes, cell by cell.
Cell at_the_limits(int x, int y) {
  constexpr std::array<int, 9> POPULATIONS{
      std::numeric_limits<int>::min(),     std::numeric_limits<int>::min() + 1, -1, 0, 1, 50, 250,
      std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()};
  const int kinds = static_cast<int>(BuildingKind::ALL.size());
  const auto chosen = static_cast<std::size_t>(3 * x + 7 * y) % POPULATIONS.size();
  return {(x + 3 * y) % (kinds + 1), POPULATIONS[chosen]};
}

struct Fixture {
  std::string name;
  std::string content;
  ino_t inode = 0;  // of the file as written; the game replaces a file, it never rewrites one
};

std::vector<Fixture>& fixtures() {
  static std::vector<Fixture> all{
      {"a", saved_city(10, 1000, 5, mixed_cell)},
      {"b", "1\n150\n1\n5 3\n"},
      {"c", saved_city(20, std::numeric_limits<int>::max() - 5, std::numeric_limits<int>::max() - 1,
                       crowded_cell)},
      {"d", "12\n150\n1\n0\n5\n"},
      {"e",
       "3\n-1\n2147483647\n6 2147483647\n3\n1\n6 -234560211\n3\n1\n5 -2147483648\n"
       "5 970029536\n6 -1000000000\n"},
      {"f", saved_city(8, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                       at_the_limits)},
      {"g", saved_city(6, std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                       at_the_limits)},
  };
  return all;
}

// Removes every file but the untouched fixtures, then writes the fixtures that are missing.
void restore_scratch_folder() {
  std::vector<std::string> doomed;
  std::vector<bool> intact(fixtures().size(), false);
  DIR* folder = ::opendir(".");
  if (folder == nullptr) {
    fuzz::fail("cannot read the scratch folder");
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    bool keep = false;
    for (std::size_t i = 0; i < fixtures().size(); ++i) {
      if (fixtures()[i].name == name && fixtures()[i].inode == entry->d_ino) {
        intact[i] = keep = true;
      }
    }
    if (!keep) {
      doomed.emplace_back(name);
    }
  }
  ::closedir(folder);
  for (const std::string& name : doomed) {
    if (::unlink(name.c_str()) != 0) {
      fuzz::fail("cannot remove " + name + " from the scratch folder");
    }
  }
  for (std::size_t i = 0; i < fixtures().size(); ++i) {
    if (!intact[i]) {
      Fixture& fixture = fixtures()[i];
      fuzz::write_file(fixture.name, fixture.content);
      struct stat written {};
      if (::stat(fixture.name.c_str(), &written) != 0) {
        fuzz::fail("cannot find " + fixture.name + " just written");
      }
      fixture.inode = written.st_ino;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enter_scratch_folder(argc, argv);
  restore_scratch_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('/') != std::string::npos) {
    // A file name with a slash could save over any file of the machine (the fuzzer may run as
    // root): such inputs are not played.
    return 0;
  }
  std::istringstream in(input);
  fuzz::DiscardingStream out;
  {
    GameEngine game(Console{in, out});
    game.run();
  }
  restore_scratch_folder();
  return 0;
}
