/*
 * Turns away a build without the curses layer first, then a missing terminal, and only then starts
 * the game.
 */
#include "ScreenMode.h"

#include <unistd.h>

#ifdef CITY_SCREEN
#include "CursesScreen.h"
#endif

bool ScreenMode::is_available() {
#ifdef CITY_SCREEN
  return true;
#else
  return false;
#endif
}

int ScreenMode::play(const std::optional<std::string>& city_file, std::ostream& errors) {
  if (!is_available()) {
    errors << "city: this build has no full-screen mode (it was built without ncursesw)"
           << std::endl;
    return EXIT_UNAVAILABLE;
  }
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) {
    errors << "city: the full-screen mode needs a terminal on standard input and output"
           << std::endl;
    return EXIT_UNAVAILABLE;
  }
#ifdef CITY_SCREEN
  return CursesScreen::play(city_file, errors);
#else
  // Not reached, since is_available() is false in this build; the cast and the return only keep
  // the compiler content.
  static_cast<void>(city_file);
  return EXIT_UNAVAILABLE;
#endif
}
