#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "ExitStatus.h"

// The way into the full-screen game: it needs a terminal on both standard input and standard
// output, and a build that has the terminal layer (which needs ncursesw).
class ScreenMode {
 public:
  static constexpr int EXIT_OK = ExitStatus::DONE;
  // The game ended on an error; one line on standard error says which.
  static constexpr int EXIT_FAILED = ExitStatus::FAILED;
  // No terminal to play on, no full-screen mode in this build, or no way to take signals.
  static constexpr int EXIT_UNAVAILABLE = ExitStatus::REFUSED;

  // Whether this build has the full-screen mode.
  static bool is_available();
  // Plays a game on the terminal, starting with the city saved in `city_file` if one is named.
  // Without a terminal, without the mode, or without a descriptor for the pipe its signals come
  // through, says so in one line on `errors`. Gives the program's exit status.
  static int play(const std::optional<std::string>& city_file, std::ostream& errors);
};
