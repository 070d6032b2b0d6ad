#include "GameEngine.h"

#include <array>
#include <string_view>
#include <utility>

#include "BuildingKind.h"

namespace {

enum StartOption { NEW_GAME = 1, LOAD_GAME = 2 };

enum GameOption {
  CONSTRUCT = 1,
  DEMOLISH = 2,
  SHORT_INFO = 3,
  LONG_INFO = 4,
  CITY_STATUS = 5,
  CITY_MAP = 6,
  NEXT_TURN = 7,
  SAVE = 8,
  QUIT = 9,
};

constexpr std::array<std::string_view, 2> START_MENU{"1. New Game", "2. Load Game"};

constexpr std::array<std::string_view, 9> GAME_MENU{
    "1. Construct a Building",    "2. Demolish a Building", "3. Show Building Short Info",
    "4. Show Building Long Info", "5. Show City Status",    "6. Show City Map",
    "7. Go to Next Turn",         "8. Save Game",           "9. Quit",
};

// One entry per kind of building, e.g. "1. Clinic (C)".
using BuildingMenu = std::array<std::string, BuildingKind::ALL.size()>;

const BuildingMenu& building_menu() {
  static const BuildingMenu entries = [] {
    BuildingMenu made;
    for (const BuildingKind& kind : BuildingKind::ALL) {
      made[static_cast<std::size_t>(kind.type - 1)] =
          std::to_string(kind.type) + ". " + std::string(kind.name) + " (" + kind.map_letter + ")";
    }
    return made;
  }();
  return entries;
}

// How much of a line a failed read throws away before asking again. A longer line is thrown
// away a piece at a time, one prompt per piece.
constexpr std::streamsize DISCARD_LIMIT = 80;

// Asks until `accept` takes the N numbers read after one showing of the prompt, or the input
// ends (nullopt). All N are read before any is judged. A read that fails is cleared and part of
// its line discarded; numbers that are refused are asked for again with the line left as it is.
template <std::size_t N, typename Show, typename Accept>
std::optional<std::array<int, N>> ask_numbers(const Console& console, Show show_prompt,
                                              Accept accept) {
  while (true) {
    show_prompt(console.out);
    console.out << std::flush;
    std::array<int, N> answer{};
    for (int& value : answer) {
      console.in >> value;  // does nothing once a read has failed
    }
    if (console.in.fail()) {
      if (console.in.eof()) {
        // Nothing is left to answer with; the stream stays failed, which tells the game loop.
        return std::nullopt;
      }
      console.in.clear();
      console.in.ignore(DISCARD_LIMIT, '\n');
    } else if (accept(answer)) {
      return answer;
    }
  }
}

template <typename Entry, std::size_t N>
std::optional<int> ask_menu(const Console& console, const std::array<Entry, N>& entries) {
  auto show = [&](std::ostream& out) {
    out << "Please select:" << std::endl;
    for (const Entry& entry : entries) {
      out << entry << std::endl;
    }
    out << "> ";
  };
  auto in_menu = [](const std::array<int, 1>& answer) {
    return answer[0] >= 1 && answer[0] <= static_cast<int>(N);
  };
  const auto answer = ask_numbers<1>(console, show, in_menu);
  return answer ? std::optional<int>((*answer)[0]) : std::nullopt;
}

// The map's labels for column or row `index`: the tens (blank below 10), then the units. Each is
// one character, so that every cell stays under its column's label and beside its row's: from
// 100 on, the hundreds are left out of the label.
std::string tens_of(int index) {
  return index < 10 ? " " : std::string(1, static_cast<char>('0' + index / 10 % 10));
}
char units_of(int index) {
  return static_cast<char>('0' + index % 10);
}

}  // namespace

std::optional<int> prompt_for_start_option(const Console& console) {
  return ask_menu(console, START_MENU);
}

std::optional<int> prompt_for_game_option(const Console& console) {
  return ask_menu(console, GAME_MENU);
}

std::optional<Building::Type> prompt_for_building_type(const Console& console) {
  const std::optional<int> code = ask_menu(console, building_menu());
  return code ? std::optional(static_cast<Building::Type>(*code)) : std::nullopt;
}

std::optional<City::Coordinates> prompt_for_coordinates(const Console& console, int grid_size) {
  auto show = [](std::ostream& out) { out << "Please enter x y:" << std::endl << "> "; };
  auto inside = [grid_size](const std::array<int, 2>& answer) {
    return answer[0] >= 0 && answer[0] < grid_size && answer[1] >= 0 && answer[1] < grid_size;
  };
  const auto answer = ask_numbers<2>(console, show, inside);
  return answer ? std::optional(City::Coordinates{(*answer)[0], (*answer)[1]}) : std::nullopt;
}

std::optional<int> prompt_for_grid_size(const Console& console) {
  auto show = [](std::ostream& out) { out << "Please enter grid size (Even number in 10 - 20): "; };
  auto allowed = [](const std::array<int, 1>& answer) {
    return answer[0] >= 10 && answer[0] <= 20 && answer[0] % 2 == 0;
  };
  const auto answer = ask_numbers<1>(console, show, allowed);
  return answer ? std::optional<int>((*answer)[0]) : std::nullopt;
}

std::optional<std::string> prompt_for_filename(const Console& console) {
  console.out << "Please enter the filename: " << std::flush;
  std::string filename;
  if (!(console.in >> filename)) {
    return std::nullopt;
  }
  return filename;
}

namespace {

// The start menu's Load Game: the city saved in `filename`, or null once the reason is shown.
std::unique_ptr<City> load_city(const Console& console, const std::string& filename) {
  City::Loaded loaded = City::load(filename);
  if (!loaded.city) {
    console.out << "Cannot load " << filename << ": " << loaded.error << std::endl;
  }
  return std::move(loaded.city);
}

// A city file named on the command line stands for Load Game at the start menu; when it cannot
// be loaded, the player still gets the start menu.
std::unique_ptr<City> start_city(const Console& console,
                                 const std::optional<std::string>& city_file) {
  if (city_file) {
    if (std::unique_ptr<City> city = load_city(console, *city_file)) {
      return city;
    }
  }
  return prompt_for_city(console);
}

}  // namespace

std::unique_ptr<City> prompt_for_city(const Console& console) {
  while (const std::optional<int> option = prompt_for_start_option(console)) {
    if (*option == NEW_GAME) {
      const std::optional<int> grid_size = prompt_for_grid_size(console);
      return grid_size ? std::make_unique<City>(*grid_size) : nullptr;
    }
    const std::optional<std::string> filename = prompt_for_filename(console);
    if (!filename) {
      return nullptr;
    }
    if (std::unique_ptr<City> city = load_city(console, *filename)) {
      return city;
    }
  }
  return nullptr;
}

GameEngine::GameEngine(Console console, const std::optional<std::string>& city_file)
    : console(console), city(start_city(this->console, city_file)) {}

void GameEngine::run() {
  if (!city) {
    return;
  }
  while (const std::optional<int> option = prompt_for_game_option(console)) {
    switch (*option) {
      case CONSTRUCT:
        construct();
        break;
      case DEMOLISH:
        demolish();
        break;
      case SHORT_INFO:
        show_building_short_info();
        break;
      case LONG_INFO:
        show_building_long_info();
        break;
      case CITY_STATUS:
        show_city_status();
        break;
      case CITY_MAP:
        show_city_map();
        break;
      case NEXT_TURN:
        next_turn();
        break;
      case SAVE:
        save();
        break;
      case QUIT:
        return;
    }
    if (input_ended()) {
      return;
    }
    console.out << std::endl;
  }
}

void GameEngine::construct() const {
  const std::optional<Building::Type> type = prompt_for_building_type(console);
  if (!type) {
    return;
  }
  if (!city->can_construct(*type)) {
    console.out << "Not enough budget" << std::endl;
    return;
  }
  const std::optional<City::Coordinates> at =
      prompt_for_coordinates(console, city->get_grid_size());
  if (at && !city->construct_at(*type, *at)) {
    console.out << "Cannot construct at " << *at << std::endl;
  }
}

void GameEngine::demolish() const {
  const std::optional<City::Coordinates> at =
      prompt_for_coordinates(console, city->get_grid_size());
  if (at && !city->demolish_at(*at)) {
    console.out << "Cannot demolish at " << *at << std::endl;
  }
}

void GameEngine::show_building_short_info() const {
  show_building_info(false);
}

void GameEngine::show_building_long_info() const {
  show_building_info(true);
}

void GameEngine::show_building_info(bool long_form) const {
  const std::optional<City::Coordinates> at =
      prompt_for_coordinates(console, city->get_grid_size());
  if (!at) {
    return;
  }
  if (const Building* building = city->get_at(*at)) {
    console.out << (long_form ? building->get_long_information()
                              : building->get_short_information())
                << std::endl;
  } else {
    console.out << "Building not found at " << *at << std::endl;
  }
}

void GameEngine::show_city_status() const {
  const City::Outlook outlook = city->get_outlook();
  console.out << "Turn: " << city->get_turn() << std::endl
              << "Budget: $" << city->get_budget() << std::endl
              << "Revenue: " << outlook.revenue << std::endl
              << "Max Population: " << city->get_max_population() << std::endl
              << "Population: " << city->get_population() << std::endl
              << "Population Change: " << outlook.population_growth << std::endl
              << "Population Growth Rate: " << city->get_population_growth_rate() << std::endl;
}

void GameEngine::show_city_map() const {
  const int size = city->get_grid_size();
  std::string tens = "   ";
  std::string units = "   ";
  for (int x = 0; x < size; ++x) {
    tens += tens_of(x);
    units += units_of(x);
  }
  const std::string frame = "  +" + std::string(static_cast<std::size_t>(size), '-') + "+";
  console.out << tens << std::endl << units << std::endl << frame << std::endl;
  for (int y = 0; y < size; ++y) {
    std::string row = tens_of(y) + units_of(y) + "|";
    for (int x = 0; x < size; ++x) {
      const BuildingKind* kind = city->get_kind_at(x, y);
      row += kind != nullptr ? kind->map_letter : ' ';
    }
    console.out << row << '|' << std::endl;
  }
  console.out << frame << std::endl;
}

void GameEngine::next_turn() const {
  city->move_to_next_turn();
}

void GameEngine::save() const {
  const std::optional<std::string> filename = prompt_for_filename(console);
  if (!filename) {
    return;
  }
  const std::string error = city->save(*filename);
  if (!error.empty()) {
    console.out << "Cannot save to " << *filename << ": " << error << std::endl;
  }
}
