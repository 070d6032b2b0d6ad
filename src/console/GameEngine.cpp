#include "GameEngine.h"

#include <array>
#include <iomanip>
#include <locale>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CitySession.h"
#include "CityView.h"
#include "SaveFile.h"

namespace {

enum StartOption { NEW_GAME = 1, LOAD_GAME = 2 };

const std::array<std::string, 2> START_MENU{"1. New Game", "2. Load Game"};

// The main menu: an option's number is its place in the list, counted from 1. Quit is the entry
// with no action: the game loop ends there.
struct MenuEntry {
  std::string_view label;
  void (GameEngine::*action)() const;
};

constexpr auto MAIN_MENU = std::to_array<MenuEntry>({
    {"Construct a Building", &GameEngine::construct},
    {"Demolish a Building", &GameEngine::demolish},
    {"Show Building Short Info", &GameEngine::show_building_short_info},
    {"Show Building Long Info", &GameEngine::show_building_long_info},
    {"Show City Status", &GameEngine::show_city_status},
    {"Show City Map", &GameEngine::show_city_map},
    {"Go to Next Turn", &GameEngine::next_turn},
    {"Save Game", &GameEngine::save},
    {"Quit", nullptr},
});

// The lines of a menu as shown, each with its number, e.g. "1. Construct a Building".
const std::vector<std::string>& main_menu_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> made;
    for (std::size_t i = 0; i < MAIN_MENU.size(); ++i) {
      made.push_back(std::to_string(i + 1) + ". " + std::string(MAIN_MENU[i].label));
    }
    return made;
  }();
  return lines;
}

const std::vector<std::string>& building_menu_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> made;
    for (const BuildingKind& kind : BuildingKind::ALL) {
      made.push_back(CityView::building_menu_label(kind));
    }
    return made;
  }();
  return lines;
}

// Whether the word just read from `in` is whole: what follows it is whitespace or the end.
bool word_ended(std::istream& in) {
  const std::istream::int_type next = in.peek();
  return std::istream::traits_type::eq_int_type(next, std::istream::traits_type::eof()) ||
         std::isspace(std::istream::traits_type::to_char_type(next), in.getloc());
}

void print_lines(std::ostream& out, std::span<const std::string> lines) {
  for (const std::string& line : lines) {
    out << line << std::endl;
  }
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
    if (console.output_failed()) {
      return std::nullopt;  // nobody would see the question again
    }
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

// What every menu shows above its lines and after them.
constexpr std::string_view MENU_TITLE = "Please select:";
constexpr std::string_view MENU_PROMPT = "> ";

std::optional<int> ask_menu(const Console& console, std::span<const std::string> entries) {
  auto show = [&](std::ostream& out) {
    out << MENU_TITLE << std::endl;
    for (const std::string& entry : entries) {
      out << entry << std::endl;
    }
    out << MENU_PROMPT;
  };
  auto in_menu = [&](const std::array<int, 1>& answer) {
    return answer[0] >= 1 && static_cast<std::size_t>(answer[0]) <= entries.size();
  };
  const auto answer = ask_numbers<1>(console, show, in_menu);
  return answer ? std::optional<int>((*answer)[0]) : std::nullopt;
}

}  // namespace

std::optional<int> prompt_for_start_option(const Console& console) {
  return ask_menu(console, START_MENU);
}

std::optional<int> prompt_for_game_option(const Console& console) {
  return ask_menu(console, main_menu_lines());
}

const BuildingKind* prompt_for_building_kind(const Console& console) {
  const std::optional<int> code = ask_menu(console, building_menu_lines());
  return code ? BuildingKind::find(*code) : nullptr;
}

std::optional<Coordinates> prompt_for_coordinates(const Console& console, int grid_size) {
  auto show = [](std::ostream& out) { out << "Please enter x y:" << std::endl << "> "; };
  auto inside = [grid_size](const std::array<int, 2>& answer) {
    return answer[0] >= 0 && answer[0] < grid_size && answer[1] >= 0 && answer[1] < grid_size;
  };
  const auto answer = ask_numbers<2>(console, show, inside);
  return answer ? std::optional(Coordinates{(*answer)[0], (*answer)[1]}) : std::nullopt;
}

std::optional<int> prompt_for_grid_size(const Console& console) {
  auto show = [](std::ostream& out) { out << "Please enter grid size (Even number in 10 - 20): "; };
  auto allowed = [](const std::array<int, 1>& answer) {
    return CityView::is_new_city_size(answer[0]);
  };
  const auto answer = ask_numbers<1>(console, show, allowed);
  return answer ? std::optional<int>((*answer)[0]) : std::nullopt;
}

std::optional<std::string> prompt_for_filename(const Console& console) {
  console.out << "Please enter the filename: " << std::flush;
  if (console.output_failed()) {
    return std::nullopt;
  }
  // A word longer than any file name is kept only up to one byte past the longest, enough for
  // the save or the load to refuse it as too long; the rest of it is read in pieces of that size
  // and dropped, so that however long the word is, no more of it is held.
  constexpr std::size_t KEPT = SaveFile::MAX_NAME_LENGTH + 1;
  // The room is taken before the read: a read that ran out of memory half-way would leave the
  // input failed, and end the game as if the player had gone.
  std::string filename;
  filename.reserve(KEPT);
  std::string dropped;
  dropped.reserve(KEPT);
  if (!(console.in >> std::setw(KEPT) >> filename)) {
    return std::nullopt;
  }
  while (filename.size() == KEPT && !word_ended(console.in)) {
    console.in >> std::setw(KEPT) >> dropped;
  }
  return filename;
}

namespace {

// The start menu's Load Game: the city saved in `filename`, or null once the reason is shown.
std::unique_ptr<City> load_city(const Console& console, const std::string& filename) {
  Result<std::unique_ptr<City>> loaded = SaveFile::load(filename);
  if (!loaded) {
    console.out << CityView::cannot_load(filename, loaded.error()) << std::endl;
    return nullptr;
  }
  return std::move(loaded).value();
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
      if (!grid_size) {
        return nullptr;
      }
      try {
        return std::make_unique<City>(*grid_size);
      } catch (const std::bad_alloc&) {
        console.out << CityView::NO_MEMORY_FOR_CITY << std::endl;
        continue;
      }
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

// The console's menu has no undo, so its session keeps no more than the last action: a long
// game on a large city would otherwise hold tens of MiB of turns it can never take back.
constexpr CityHistory::Limits NO_UNDO{0, 0};

GameEngine::GameEngine(Console console, const std::optional<std::string>& city_file)
    : console(console), session(std::make_unique<CitySession>(NO_UNDO)) {
  if (std::unique_ptr<City> started = start_city(this->console, city_file)) {
    session->load(std::move(started));
  }
  // The main menu's lines are made now, while a lack of memory costs no city.
  main_menu_lines();
}

const City& GameEngine::city() const {
  return session->city();
}

// Here, where the city is known whole: the header only names it.
GameEngine::~GameEngine() = default;

std::string GameEngine::main_menu_text() {
  std::string text(MENU_TITLE);
  text += '\n';
  for (const std::string& line : main_menu_lines()) {
    text += line + '\n';
  }
  return text + std::string(MENU_PROMPT);
}

std::size_t GameEngine::main_menu_size() {
  return MAIN_MENU.size();
}

void GameEngine::run() {
  if (!session->has_city()) {
    return;
  }
  while (const std::optional<int> option = prompt_for_game_option(console)) {
    const auto action = MAIN_MENU[static_cast<std::size_t>(*option - 1)].action;
    if (action == nullptr) {
      return;
    }
    // Every action either gets all the memory it needs before it changes the city, or changes
    // nothing: one that runs short is refused, and the city the player has not saved goes on.
    try {
      (this->*action)();
    } catch (const std::bad_alloc&) {
      console.out << CityView::NOT_ENOUGH_MEMORY << std::endl;
    }
    if (console.ended()) {
      return;
    }
    console.out << std::endl;
  }
}

void GameEngine::construct() const {
  const BuildingKind* kind = prompt_for_building_kind(console);
  if (kind == nullptr) {
    return;
  }
  const Building::Type type = kind->type;
  if (!city().can_construct(type)) {
    console.out << CityView::not_enough_budget() << std::endl;
    return;
  }
  const std::optional<City::Coordinates> at =
      prompt_for_coordinates(console, city().get_grid_size());
  if (at && !session->construct_at(type, *at)) {
    console.out << CityView::cannot_construct_at(*at) << std::endl;
  }
}

void GameEngine::demolish() const {
  const std::optional<City::Coordinates> at =
      prompt_for_coordinates(console, city().get_grid_size());
  if (at && !session->demolish_at(*at)) {
    console.out << CityView::cannot_demolish_at(*at) << std::endl;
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
      prompt_for_coordinates(console, city().get_grid_size());
  if (at) {
    console.out << CityView(city()).information(*at, long_form) << std::endl;
  }
}

void GameEngine::show_city_status() const {
  print_lines(console.out, CityView(city()).status_lines());
}

void GameEngine::show_city_map() const {
  print_lines(console.out, CityView(city()).map_lines());
}

void GameEngine::next_turn() const {
  session->next_turn();
}

void GameEngine::save() const {
  const std::optional<std::string> filename = prompt_for_filename(console);
  if (!filename) {
    return;
  }
  if (const Result<void> saved = SaveFile::save(city(), *filename); !saved) {
    console.out << CityView::cannot_save(*filename, saved.error()) << std::endl;
    return;
  }
  session->saved();
}
