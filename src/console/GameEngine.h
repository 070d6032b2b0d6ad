#pragma once

#include <cstddef>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Coordinates.h"

struct BuildingKind;
class City;
class CitySession;

// Where the game talks to the player: answers come from `in`, everything else goes to `out`.
struct Console {
  std::istream& in;
  std::ostream& out;

  // Whether what the game writes no longer reaches the player.
  bool output_failed() const { return out.fail(); }
  // Whether the game is over for want of a player: a prompt gave up because the input is
  // exhausted (which leaves the input stream failed; every other failed read is cleared on the
  // spot), or the output failed.
  bool ended() const { return in.fail() || output_failed(); }
};

// Runs one game: founds or loads a city at the start menu, then the main menu until the player
// quits or the input runs out. Given a city file, the game starts with that city instead, and
// with the start menu only when the file cannot be loaded.
class GameEngine {
 public:
  explicit GameEngine(Console console = {std::cin, std::cout},
                      const std::optional<std::string>& city_file = std::nullopt);
  ~GameEngine();
  GameEngine(const GameEngine&) = delete;
  GameEngine& operator=(const GameEngine&) = delete;

  void run();

  // The main menu as the player sees it, and the number of its options.
  static std::string main_menu_text();
  static std::size_t main_menu_size();

  // The menu actions. Each reads what more it needs through the prompts below.
  void construct() const;
  void demolish() const;
  void show_building_short_info() const;
  void show_building_long_info() const;
  void show_city_status() const;
  void show_city_map() const;
  void next_turn() const;
  void save() const;

 private:
  void show_building_info(bool long_form) const;

  const City& city() const;

  Console console;
  // The city and its story: every build, demolition and turn goes through it. Held apart so that
  // the menu's actions, which change it, are the const members the menu's table takes.
  std::unique_ptr<CitySession> session;
};

// The prompts. Each asks until the answer is acceptable and gives nothing (nullopt or null) only
// when the input ends first, or the output fails; the game then ends as if the player had quit.

// The start menu: a new city of a chosen size, or one loaded from a file. A file that cannot be
// loaded is reported in one line and the start menu comes back.
std::unique_ptr<City> prompt_for_city(const Console& console);
std::optional<int> prompt_for_start_option(const Console& console);
std::optional<int> prompt_for_game_option(const Console& console);
const BuildingKind* prompt_for_building_kind(const Console& console);
std::optional<Coordinates> prompt_for_coordinates(const Console& console, int grid_size);
std::optional<int> prompt_for_grid_size(const Console& console);
std::optional<std::string> prompt_for_filename(const Console& console);
