#include "CommandLine.h"

#include <string_view>

#include "ScreenMode.h"

#ifndef CITY_VERSION
#error "CITY_VERSION must be defined by the build, from the project's version"
#endif

namespace {

constexpr std::string_view USAGE =
    "Usage: city [OPTION]... [FILE]\n"
    "A turn-based city-building game for the text console.\n"
    "\n"
    "With FILE, the game starts with the city saved in it; without, or when FILE cannot be\n"
    "loaded, at the start menu (new game or load game). The game reads its answers from\n"
    "standard input.\n"
    "\n"
    "  -s, --screen   play on the full screen of the terminal, with a live map and a\n"
    "                 cursor: arrow keys, PgUp, PgDn, Home and End move it; c h s g e a\n"
    "                 build (Clinic, Hospital, Silver Mine, Gold Mine, House, Apartment),\n"
    "                 d demolishes, n plays the next turn, l shows the long information,\n"
    "                 w saves, j jumps to a cell, ? shows the help, q quits\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "  --             end of options: what follows is FILE, even if it begins with '-'\n"
    "\n"
    "The exit status is 2 for a command line that cannot be understood, or for --screen\n"
    "without a terminal; 1 when the full screen ends on an error; otherwise 0.\n";

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv)
    : CommandLine(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                           : std::vector<std::string>()) {}

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
  bool options_ended = false;
  bool screen = false;
  std::vector<std::string> files;
  for (const std::string& argument : arguments) {
    // A lone "-" is a file name like any other: the game has no use for standard input as a
    // saved city, since it reads the player's answers from there.
    const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (is_option && argument == "--") {
      options_ended = true;
    } else if (is_option && (argument == "-h" || argument == "--help")) {
      // As with most programs, the first request for help or version is answered and the
      // arguments after it are not looked at.
      request = SHOW_HELP;
      return;
    } else if (is_option && (argument == "-s" || argument == "--screen")) {
      screen = true;
    } else if (is_option && argument == "--version") {
      request = SHOW_VERSION;
      return;
    } else if (is_option) {
      refuse("unknown option '" + argument + "'");
      return;
    } else {
      files.push_back(argument);
    }
  }
  // Judged only once every option is read, so that help and version are answered however many
  // files the command line names.
  if (files.size() > 1) {
    refuse("one file at most, but '" + files[1] + "' follows '" + files[0] + "'");
  } else if (!files.empty()) {
    city_file = files.front();
  }
  if (request == PLAY && screen) {
    request = PLAY_ON_SCREEN;
  }
}

void CommandLine::refuse(const std::string& what) {
  request = MISUSE;
  error = "city: " + what + ". Try 'city --help'.";
}

int CommandLine::run(const Console& console, std::ostream& errors) const {
  switch (request) {
    case PLAY: {
      GameEngine game(console, city_file);
      game.run();
      return EXIT_OK;
    }
    case PLAY_ON_SCREEN:
      return ScreenMode::play(city_file, errors);
    case SHOW_HELP:
      console.out << USAGE << std::flush;
      return EXIT_OK;
    case SHOW_VERSION:
      console.out << "city " << CITY_VERSION << std::endl;
      return EXIT_OK;
    case MISUSE:
      errors << error << std::endl;
      return EXIT_MISUSE;
  }
  return EXIT_MISUSE;
}
