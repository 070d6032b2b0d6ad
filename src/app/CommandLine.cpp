#include "CommandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <utility>

#include "CityView.h"
#include "KindFacts.h"
#include "Recovery.h"
#include "RecoveryView.h"
#include "ScreenKeys.h"
#include "ScreenMode.h"
#include "StateFolder.h"

#ifndef CITY_VERSION
#error "CITY_VERSION must be defined by the build, from the project's version"
#endif

namespace {

constexpr std::string_view USAGE_HEAD =
    "Usage: city [OPTION]... [FILE]\n"
    "A turn-based city-building game for the text console.\n"
    "\n"
    "With FILE, the game starts with the city saved in it; without, or when FILE cannot be\n"
    "loaded, at the start menu (new game or load game). The game reads its answers from\n"
    "standard input.\n"
    "\n";

constexpr std::string_view USAGE_TAIL =
    "\n"
    "A long option may be shortened to any beginning that no other option shares (--vers).\n"
    "The exit status is 2 for a command line that cannot be understood, or for --screen\n"
    "without a terminal; 1 when what the game writes cannot reach standard output, when the\n"
    "full screen ends on an error, or when --recover cannot read the folder of the games to\n"
    "recover; otherwise 0.\n"
    "\n"
    "Report bugs as the README says: README.md in the sources, or share/doc/city/README.md\n"
    "under the installation prefix (/usr/share/doc/city/README.md from the package).\n";

constexpr std::string_view VERSION_TAIL =
    "Copyright (C) 2026 The City developers.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Where the usage's descriptions start: past the widest option and two blanks.
constexpr std::size_t HELP_COLUMN = 17;
// A description goes on to the next line before a word would take its line past this width.
constexpr std::size_t USAGE_WIDTH = 84;

// A line of the usage: the option's names, then its description from HELP_COLUMN on, broken
// between words onto lines of their own that start there too.
std::string usage_line(std::string names, std::string_view help) {
  names.resize(std::max(HELP_COLUMN, names.size() + 2), ' ');
  std::string text = std::move(names);
  std::size_t line_start = 0;
  bool first = true;
  while (!help.empty()) {
    const std::size_t end = std::min(help.find(' '), help.size());
    const std::string_view word = help.substr(0, end);
    help.remove_prefix(std::min(end + 1, help.size()));
    if (first) {
      first = false;
    } else if (text.size() - line_start + 1 + word.size() > USAGE_WIDTH) {
      text += '\n';
      line_start = text.size();
      text.append(HELP_COLUMN, ' ');
    } else {
      text += ' ';
    }
    text += word;
  }
  return text.append("\n");
}

// What --screen does; its keys follow the options.
constexpr std::string_view SCREEN_HELP =
    "play on the full screen of the terminal, with a live map and a cursor; its keys are below";

// The keys of the full screen, a line each: the moves, the kinds' letters with their names, then
// every command of the screen's table of keys, in its order and with its line of the help.
std::string screen_keys() {
  std::string letters;
  std::string names;
  for (std::size_t i = 0; i < KindFacts::ALL.size(); ++i) {
    const KindFacts& kind = KindFacts::ALL[i];
    letters.append(letters.empty() ? "" : " ").append(1, ScreenKeys::lower(kind.map_letter));
    names.append(i == 0                           ? ""
                 : i + 1 == KindFacts::ALL.size() ? " or "
                                                  : ", ")
        .append(CityView::with_article(kind.name));
  }
  std::string text = "The keys of the full screen:\n";
  text += usage_line("  arrows",
                     "move the cursor a cell, ten with Shift or Ctrl; PgUp and PgDn a "
                     "screenful, Home and End to the first or the last column");
  text += usage_line(std::string("  ").append(letters),
                     std::string("build ").append(names).append(" at the cursor (either case)"));
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    text += usage_line(std::string("  ").append(1, command.key), command.help);
  }
  text +=
      usage_line("  Tab", "show the other keys on the hint line, where it cannot hold them all");
  return text;
}

// The games the state folder can give back, a line each, and those still running. A folder
// that is missing is not made. Gives the exit status.
int list_recoverable(std::ostream& out, std::ostream& errors) {
  const Result<std::string> path = StateFolder::default_path();
  if (!path) {
    errors << "city: cannot find the folder of the games to recover: " << path.error() << std::endl;
    return CommandLine::EXIT_FAILURE_TO_WRITE;
  }
  struct stat found {};
  if (::lstat(path.value().c_str(), &found) != 0 && errno == ENOENT) {
    out << "Nothing to recover" << std::endl;
    return CommandLine::EXIT_OK;
  }
  const auto refused = [&](const std::string& reason) {
    errors << "city: cannot read " << CityView::shown_name(path.value()) << ": "
           << CityView::shown_name(reason) << std::endl;
    return CommandLine::EXIT_FAILURE_TO_WRITE;
  };
  const Result<StateFolder> folder = StateFolder::open(path.value());
  if (!folder) {
    return refused(folder.error());
  }
  const Result<std::vector<Recovery::Entry>> entries = Recovery::list(folder.value());
  if (!entries) {
    return refused(entries.error());
  }
  const std::int64_t now = std::time(nullptr);
  bool any = false;
  for (const Recovery::Entry& entry : entries.value()) {
    if (entry.is_offered() || (entry.running && entry.has_city)) {
      out << RecoveryView::listed(entry, now) << '\n';
      any = true;
    }
  }
  if (!any) {
    out << "Nothing to recover" << '\n';
  }
  out << std::flush;
  return CommandLine::EXIT_OK;
}

}  // namespace

const CommandLine::Option CommandLine::OPTIONS[] = {
    {'s', "screen", SCREEN_HELP,
     [](CommandLine& command_line) {
       command_line.on_screen = true;
       return true;
     }},
    // As with most programs, the first request for help or version is answered and the
    // arguments after it are not looked at.
    {'h', "help", "show this help and exit",
     [](CommandLine& command_line) {
       command_line.request = SHOW_HELP;
       return false;
     }},
    // Like help and version, answered at once.
    {'\0', "recover",
     "list the games that ended before their city was saved, which the full screen offers to "
     "recover at its start, one line each, and exit",
     [](CommandLine& command_line) {
       command_line.request = LIST_RECOVERABLE;
       return false;
     }},
    {'\0', "version", "show the version and exit",
     [](CommandLine& command_line) {
       command_line.request = SHOW_VERSION;
       return false;
     }},
};

std::span<const CommandLine::Option> CommandLine::options() {
  return OPTIONS;
}

std::string CommandLine::usage() {
  std::string text(USAGE_HEAD);
  for (const Option& option : options()) {
    std::string names = option.short_name != '\0' ? std::string("  -") + option.short_name + ", "
                                                  : std::string(6, ' ');
    text += usage_line(names.append("--").append(option.long_name), option.help);
  }
  text += usage_line("  --", "end of options: what follows is FILE, even if it begins with '-'");
  text += '\n';
  text += screen_keys();
  return text.append(USAGE_TAIL);
}

std::vector<std::string_view> CommandLine::matching_names(std::string_view word,
                                                          std::span<const std::string_view> names) {
  if (std::find(names.begin(), names.end(), word) != names.end()) {
    return {word};
  }
  std::vector<std::string_view> matches;
  std::copy_if(names.begin(), names.end(), std::back_inserter(matches),
               [word](std::string_view name) { return name.starts_with(word); });
  return matches;
}

CommandLine::CommandLine(int argc, const char* const* argv)
    : CommandLine(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                           : std::vector<std::string>()) {}

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
  bool options_ended = false;
  std::vector<std::string> files;
  for (const std::string& argument : arguments) {
    // A lone "-" is a file name like any other: the game has no use for standard input as a
    // saved city, since it reads the player's answers from there.
    const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (!is_option) {
      files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument[1] == '-'
                   ? !read_long_option(std::string_view(argument).substr(2), argument)
                   : !read_short_option(argument)) {
      return;
    }
  }
  // Judged only once every option is read, so that help and version are answered however many
  // files the command line names.
  if (files.size() > 1) {
    refuse("one file at most, but '" + CityView::shown_name(files[1]) + "' follows '" +
           CityView::shown_name(files[0]) + "'");
  } else if (!files.empty()) {
    city_file = files.front();
  }
  if (request == PLAY && on_screen) {
    request = PLAY_ON_SCREEN;
  }
}

bool CommandLine::read_long_option(std::string_view name, const std::string& argument) {
  std::vector<std::string_view> names;
  for (const Option& option : options()) {
    names.push_back(option.long_name);
  }
  // No option takes a value, so "--help=all" is as unknown as any other word.
  const std::vector<std::string_view> matches = matching_names(name, names);
  if (matches.size() > 1) {
    std::string candidates;
    for (std::string_view match : matches) {
      candidates.append(candidates.empty() ? "" : ", ").append("--").append(match);
    }
    refuse("option '" + CityView::shown_name(argument) + "' is ambiguous (" + candidates + ")");
    return false;
  }
  for (const Option& option : options()) {
    if (!matches.empty() && option.long_name == matches.front()) {
      return option.apply(*this);
    }
  }
  refuse("unknown option '" + CityView::shown_name(argument) + "'");
  return false;
}

bool CommandLine::read_short_option(const std::string& argument) {
  for (const Option& option : options()) {
    // Short options are not grouped: "-hx" is one unknown option.
    if (option.short_name != '\0' && argument.size() == 2 && argument[1] == option.short_name) {
      return option.apply(*this);
    }
  }
  refuse("unknown option '" + CityView::shown_name(argument) + "'");
  return false;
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
    case LIST_RECOVERABLE:
      return list_recoverable(console.out, errors);
    case SHOW_HELP:
      console.out << usage() << std::flush;
      return EXIT_OK;
    case SHOW_VERSION:
      console.out << "city " << CITY_VERSION << "\n" << VERSION_TAIL << std::flush;
      return EXIT_OK;
    case MISUSE:
      errors << error << std::endl;
      return EXIT_MISUSE;
  }
  return EXIT_MISUSE;
}
