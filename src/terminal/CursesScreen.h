#pragma once

#include <optional>
#include <ostream>
#include <string>

// The terminal layer of the full-screen game, over ncursesw: draws what the layout composes and
// turns what the terminal sends into keys. It leaves the terminal as it found it on every way
// out: a quit, an error, any signal that ends the program, or a terminal that goes away. Ctrl-Z
// suspends the game and `fg` brings it back; a resize redraws.
class CursesScreen {
 public:
  // Plays until the player quits; gives the exit status (see ScreenMode). Standard input and
  // output must be the terminal.
  static int play(const std::optional<std::string>& city_file, std::ostream& errors);
};
