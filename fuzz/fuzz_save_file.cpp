// The fuzzer's bytes as a save file. A file the loader refuses must come with a reason. A city
// it accepts is played by the game for one turn (status, map, the short and long information of
// a building of each kind, then a save), and the same steps are taken straight on the city. The
// saved text must be the city's own, and loading it again must give back the same text and figures.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "FuzzSupport.h"
#include "GameEngine.h"
#include "SaveFile.h"

namespace {

// The first building of each kind there is, columns in order and rows in order within a column.
std::vector<City::Coordinates> first_of_each_kind(const City& city) {
  std::vector<City::Coordinates> found;
  std::array<bool, BuildingKind::ALL.size() + 1> seen{};  // by code, from 1
  for (int x = 0; x < city.get_grid_size(); ++x) {
    for (int y = 0; y < city.get_grid_size(); ++y) {
      if (const Building* building = city.get_at(x, y); building && !seen[building->get_type()]) {
        seen[building->get_type()] = true;
        found.push_back({x, y});
      }
    }
  }
  return found;
}

// Everything the player can read about the city: the status and the information texts of some
// buildings.
std::string figures(const City& city, const std::vector<City::Coordinates>& buildings) {
  std::ostringstream text;
  text << city.get_turn() << ' ' << city.get_budget() << ' ' << city.get_revenue() << ' '
       << city.get_max_population() << ' ' << city.get_population() << ' '
       << city.get_population_growth() << ' ' << city.get_population_growth_rate() << '\n';
  for (const City::Coordinates& at : buildings) {
    text << city.get_at(at)->get_short_information() << '\n'
         << city.get_at(at)->get_long_information() << '\n';
  }
  return text.str();
}

// Saves the city as text and loads it back: the same text and the same figures must return.
std::string check_round_trip(const City& city, const std::vector<City::Coordinates>& buildings) {
  const std::string text = SaveFile::text(city);
  const Result<std::unique_ptr<City>> again = SaveFile::read_text(text);
  if (!again) {
    fuzz::fail("a saved city does not load: " + again.error());
  }
  if (SaveFile::text(*again.value()) != text) {
    fuzz::fail("a saved city loads as another:\n" + text);
  }
  if (figures(*again.value(), buildings) != figures(city, buildings)) {
    fuzz::fail("a saved city loads with other figures:\n" + text);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  Result<std::unique_ptr<City>> loaded = SaveFile::read_text(file);
  if (!loaded) {
    if (loaded.error().empty()) {
      fuzz::fail("a file is refused without a reason");
    }
    return 0;
  }
  City& city = *loaded.value();
  const std::vector<City::Coordinates> buildings = first_of_each_kind(city);

  // The game, from the start menu: load, next turn, status, map, the short and long information
  // of the buildings (or of an empty cell when there are none), save, quit.
  fuzz::write_file("loaded", file);
  std::ostringstream script;
  script << "2\nloaded\n7\n5\n6\n";
  for (const City::Coordinates& at : buildings) {
    script << "3\n" << at.x << ' ' << at.y << "\n4\n" << at.x << ' ' << at.y << '\n';
  }
  if (buildings.empty()) {
    script << "3\n0 0\n4\n0 0\n";
  }
  script << "8\nsaved\n9\n";
  std::istringstream in(script.str());
  fuzz::DiscardingStream out;
  {
    GameEngine game(Console{in, out});
    game.run();
  }
  const std::string saved = fuzz::read_file("saved");
  ::unlink("saved");

  // The same, straight on the city.
  check_round_trip(city, buildings);
  city.move_to_next_turn();
  if (check_round_trip(city, buildings) != saved) {
    fuzz::fail("the game saved something other than the loaded city after one turn:\n" + saved);
  }
  return 0;
}
