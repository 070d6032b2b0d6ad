#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ExitStatus.h"
#include "GameEngine.h"

// What the player asked for when starting the program: a game (at the start menu, or with a
// saved city), the usage, the version, or something the program does not understand.
class CommandLine {
 public:
  enum Request { PLAY, PLAY_ON_SCREEN, LIST_RECOVERABLE, SHOW_HELP, SHOW_VERSION, MISUSE };

  // The exit statuses: a game that ran or a question answered, what the game wrote failing to
  // reach standard output, and a command line refused.
  static constexpr int EXIT_OK = ExitStatus::DONE;
  static constexpr int EXIT_FAILURE_TO_WRITE = ExitStatus::FAILED;
  static constexpr int EXIT_MISUSE = ExitStatus::REFUSED;

  // `arguments` are the words that follow the program's name.
  explicit CommandLine(const std::vector<std::string>& arguments);
  CommandLine(int argc, const char* const* argv);

  // Does what was asked: plays a game on the console or on the full screen, or prints what can be
  // recovered, the usage or the version on its output, or a one-line complaint on `errors`.
  // Gives the program's exit status.
  int run(const Console& console, std::ostream& errors) const;

  Request get_request() const { return request; }
  // The saved city to start with, if one was named.
  const std::optional<std::string>& get_city_file() const { return city_file; }
  // For MISUSE, the complaint, a single line without its newline.
  const std::string& get_error() const { return error; }

  // The long option names that `word` (what follows "--") may stand for: the one it spells out
  // in full, or else every one it is the beginning of. Exactly one is an answer; none is an
  // unknown option, several an ambiguous one.
  static std::vector<std::string_view> matching_names(std::string_view word,
                                                      std::span<const std::string_view> names);

 private:
  // One option of the command line, with its line in the usage. Adding an option is adding one
  // entry to OPTIONS.
  struct Option {
    char short_name;  // as in "-h"; '\0' for none
    std::string_view long_name;
    std::string_view help;
    // Takes the option into account; false when the rest of the command line goes unread.
    bool (*apply)(CommandLine&);
  };
  static const Option OPTIONS[];
  static std::span<const Option> options();
  static std::string usage();

  // Reads "--NAME" (given without its dashes) or "-C"; false when reading stops there.
  bool read_long_option(std::string_view name, const std::string& argument);
  bool read_short_option(const std::string& argument);
  void refuse(const std::string& what);

  Request request = PLAY;
  // Whether a game asked for is played on the full screen.
  bool on_screen = false;
  std::optional<std::string> city_file;
  std::string error;
};
