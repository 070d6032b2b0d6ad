#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GameEngine.h"

// What the player asked for when starting the program: a game (at the start menu, or with a
// saved city), the usage, the version, or something the program does not understand.
class CommandLine {
 public:
  enum Request { PLAY, PLAY_ON_SCREEN, SHOW_HELP, SHOW_VERSION, MISUSE };

  // The exit statuses: a game that ran or a question answered, and a command line refused.
  static constexpr int EXIT_OK = 0;
  static constexpr int EXIT_MISUSE = 2;

  // `arguments` are the words that follow the program's name.
  explicit CommandLine(const std::vector<std::string>& arguments);
  CommandLine(int argc, const char* const* argv);

  // Does what was asked: plays a game on the console or on the full screen, or prints the usage or
  // the version on its output, or a one-line complaint on `errors`. Gives the program's exit
  // status.
  int run(const Console& console, std::ostream& errors) const;

  Request get_request() const { return request; }
  // The saved city to start with, if one was named.
  const std::optional<std::string>& get_city_file() const { return city_file; }
  // For MISUSE, the complaint, a single line without its newline.
  const std::string& get_error() const { return error; }

 private:
  void refuse(const std::string& what);

  Request request = PLAY;
  std::optional<std::string> city_file;
  std::string error;
};
