// What the program makes of its command line: options, the saved city to start with, and the
// one-line complaint for a command line it cannot use.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BuildingKind.h"
#include "CityJournal.h"
#include "CommandLine.h"
#include "GameEngine.h"
#include "ScreenKeys.h"
#include "TempDir.h"

namespace {

// Checks the command line at three levels: what is parsed from lists of words, how a shortened
// option name is matched against a list of names, and what whole runs of --help and --recover
// print on string streams. The first two are tables whose rows each become a test of their own.
// The usage is read back and compared with the tables of kinds and screen keys. The recovery test
// writes a journal into a temporary state folder and lists it through the command itself, so its
// steps build on each other and must keep their order.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  CommandLine::Request request;
  std::optional<std::string> city_file;
  std::string error;
};

// GoogleTest prints the parameter of a failing row with this operator, so the row is shown by its
// name. It must stay in the same namespace as ParseCase to be found.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << c.name;
}

class CommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, Parses) {
  const ParseCase& c = GetParam();
  // The three results are compared for each row because they go together. A misuse has a complaint
  // and no file, and a request for help, the version or the recoverable games drops a file already
  // given: 'a.sav --help' leaves get_city_file() empty.
  const CommandLine command_line(c.arguments);
  EXPECT_EQ(command_line.get_request(), c.request);
  EXPECT_EQ(command_line.get_city_file(), c.city_file);
  EXPECT_EQ(command_line.get_error(), c.error);
}

constexpr auto PLAY = CommandLine::PLAY;
constexpr auto SCREEN = CommandLine::PLAY_ON_SCREEN;
constexpr auto HELP = CommandLine::SHOW_HELP;
constexpr auto RECOVER = CommandLine::LIST_RECOVERABLE;
constexpr auto VERSION = CommandLine::SHOW_VERSION;
constexpr auto MISUSE = CommandLine::MISUSE;

// An unknown option, or one that asks for help, the version or the recoverable games, settles the
// request at once, from left to right: '-x --help' is misuse, and '--version --help' shows the
// version. A second file does not settle it, as 'a.sav b.sav -h' still shows the help. After the
// first '--' each word is a file, even another '--'.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        ParseCase{"Nothing", {}, PLAY, std::nullopt, ""},
        ParseCase{"OneFile", {"my.sav"}, PLAY, "my.sav", ""},
        ParseCase{"LoneDashIsAFile", {"-"}, PLAY, "-", ""},
        ParseCase{"EmptyWordIsAFile", {""}, PLAY, "", ""},
        ParseCase{"DoubleDashAlone", {"--"}, PLAY, std::nullopt, ""},
        ParseCase{"DoubleDashThenDashedFile", {"--", "-h"}, PLAY, "-h", ""},
        ParseCase{"FileThenDoubleDash", {"a.sav", "--"}, PLAY, "a.sav", ""},
        ParseCase{"SecondDoubleDashIsAFile", {"--", "--"}, PLAY, "--", ""},
        ParseCase{"Screen", {"--screen"}, SCREEN, std::nullopt, ""},
        ParseCase{"ShortScreenWithFile", {"-s", "a.sav"}, SCREEN, "a.sav", ""},
        ParseCase{"ScreenAfterFile", {"a.sav", "--screen"}, SCREEN, "a.sav", ""},
        ParseCase{"ScreenAfterDoubleDashIsAFile", {"--", "--screen"}, PLAY, "--screen", ""},
        ParseCase{"HelpAfterScreen", {"--screen", "--help"}, HELP, std::nullopt, ""},
        ParseCase{"ScreenWithTwoFiles",
                  {"-s", "a.sav", "b.sav"},
                  MISUSE,
                  std::nullopt,
                  "city: one file at most, but 'b.sav' follows 'a.sav'. Try 'city --help'."},
        ParseCase{"ShortHelp", {"-h"}, HELP, std::nullopt, ""},
        ParseCase{"LongHelp", {"--help"}, HELP, std::nullopt, ""},
        ParseCase{"HelpAfterFile", {"a.sav", "--help"}, HELP, std::nullopt, ""},
        ParseCase{"HelpAfterTwoFiles", {"a.sav", "b.sav", "-h"}, HELP, std::nullopt, ""},
        ParseCase{"Version", {"--version"}, VERSION, std::nullopt, ""},
        ParseCase{"FirstOfVersionAndHelp", {"--version", "--help"}, VERSION, std::nullopt, ""},
        ParseCase{"BeginningOfHelp", {"--he"}, HELP, std::nullopt, ""},
        ParseCase{"BeginningOfVersion", {"--vers"}, VERSION, std::nullopt, ""},
        ParseCase{"OneLetterOfVersion", {"--v"}, VERSION, std::nullopt, ""},
        ParseCase{"BeginningAfterFile", {"a.sav", "--h"}, HELP, std::nullopt, ""},
        ParseCase{"BeginningAfterDoubleDashIsAFile", {"--", "--vers"}, PLAY, "--vers", ""},
        ParseCase{"Recover", {"--recover"}, RECOVER, std::nullopt, ""},
        ParseCase{"BeginningOfRecover", {"--r"}, RECOVER, std::nullopt, ""},
        ParseCase{
            "RecoverAfterScreenAndFile", {"-s", "a.sav", "--recover"}, RECOVER, std::nullopt, ""},
        ParseCase{"FirstOfRecoverAndHelp", {"--recover", "--help"}, RECOVER, std::nullopt, ""},
        ParseCase{"LongerThanAnOption",
                  {"--helpme"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '--helpme'. Try 'city --help'."},
        ParseCase{"BeginningWithValueIsUnknown",
                  {"--vers=2"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '--vers=2'. Try 'city --help'."},
        ParseCase{"ShortOptionsAreNotGrouped",
                  {"-hh"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '-hh'. Try 'city --help'."},
        ParseCase{"LongNameWithOneDash",
                  {"-help"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '-help'. Try 'city --help'."},
        ParseCase{"UnknownLongOption",
                  {"--load"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '--load'. Try 'city --help'."},
        ParseCase{"UnknownShortOption",
                  {"-v"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '-v'. Try 'city --help'."},
        ParseCase{"OptionWithValueIsUnknown",
                  {"--help=all"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '--help=all'. Try 'city --help'."},
        ParseCase{"UnknownOptionBeforeHelp",
                  {"-x", "--help"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '-x'. Try 'city --help'."},
        ParseCase{"UnknownOptionAfterFile",
                  {"a.sav", "-x"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '-x'. Try 'city --help'."},
        ParseCase{"TwoFiles",
                  {"a.sav", "b.sav"},
                  MISUSE,
                  std::nullopt,
                  "city: one file at most, but 'b.sav' follows 'a.sav'. Try 'city --help'."},
        ParseCase{"TwoFilesAfterDoubleDash",
                  {"--", "a.sav", "-b"},
                  MISUSE,
                  std::nullopt,
                  "city: one file at most, but '-b' follows 'a.sav'. Try 'city --help'."},
        // What the complaint quotes reaches a terminal: control characters are shown escaped.
        ParseCase{"UnknownOptionWithControlCharacters",
                  {"--\x1b]0;x\a"},
                  MISUSE,
                  std::nullopt,
                  "city: unknown option '--\\033]0;x\\007'. Try 'city --help'."},
        ParseCase{"TwoFilesWithControlCharacters",
                  {"a\nb", "c\x1b[2J"},
                  MISUSE,
                  std::nullopt,
                  "city: one file at most, but 'c\\033[2J' follows 'a\\nb'. Try 'city --help'."}));

struct MatchCase {
  const char* name;
  // These views do not own their text. The rows below give them string literals, which last as
  // long as the program.
  std::vector<std::string_view> names;
  std::string_view word;
  // Expected in the order of names: empty when nothing matches, and more than one when the word
  // could stand for several.
  std::vector<std::string_view> matches;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
  return out << c.name;
}

class LongOptionMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(LongOptionMatchTest, FindsTheNamesAWordMayStandFor) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(CommandLine::matching_names(c.word, c.names), c.matches);
}

// A whole name wins over a longer one that it begins: with load and loader on offer, 'load' gives
// load alone, while 'lo' gives both. In the parsing table a single letter, as in '--v' or '--r',
// is enough to pick an option, so shared beginnings are tried here with lists of their own.
INSTANTIATE_TEST_SUITE_P(
    Words, LongOptionMatchTest,
    testing::Values(
        MatchCase{"WholeName", {"help", "version"}, "version", {"version"}},
        MatchCase{"Beginning", {"help", "version"}, "ver", {"version"}},
        MatchCase{"Unknown", {"help", "version"}, "load", {}},
        MatchCase{"LongerThanTheName", {"help", "version"}, "helpful", {}},
        MatchCase{"CaseMatters", {"help", "version"}, "HELP", {}},
        MatchCase{"SharedBeginning", {"verbose", "version"}, "ver", {"verbose", "version"}},
        MatchCase{"BeginningNamesOneOfTwo", {"verbose", "version"}, "vers", {"version"}},
        MatchCase{"WholeNameThatBeginsAnother", {"load", "loader"}, "load", {"load"}},
        MatchCase{"BeginningOfBoth", {"load", "loader"}, "lo", {"load", "loader"}},
        MatchCase{"NoOptions", {}, "help", {}}));

TEST(CommandLineArgvTest, LeavesOutTheProgramName) {
  // Laid out as main receives it: the count of 3 takes in the program name but not the closing
  // null pointer.
  const char* const argv[] = {"city", "--", "my.sav", nullptr};
  const CommandLine command_line(3, argv);
  EXPECT_EQ(command_line.get_request(), CommandLine::PLAY);
  EXPECT_EQ(command_line.get_city_file(), "my.sav");

  const char* const no_arguments[] = {"city", nullptr};
  EXPECT_EQ(CommandLine(1, no_arguments).get_city_file(), std::nullopt);
  // A program can be started with no words at all, not even its name. Here argv points straight at
  // the null pointer, so skipping the name without looking at the count would run past the end.
  EXPECT_EQ(CommandLine(0, no_arguments + 1).get_request(), CommandLine::PLAY);
}

// The usage lists every key of the full screen from its tables, a line each, in their order:
// the moves, the kinds' letters with their names, then each command of the table of keys with
// its line of the help, and Tab, which shows the rest of the hint line; and no key but those.
TEST(CommandLineUsageTest, ListsEveryKeyOfTheScreenFromItsTables) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream errors;
  ASSERT_EQ(CommandLine(std::vector<std::string>{"--help"}).run(Console{in, out}, errors), 0);
  const std::string usage = out.str();
  const std::string heading = "The keys of the full screen:\n";
  const std::size_t start = usage.find(heading);
  ASSERT_NE(start, std::string::npos) << usage;
  // The list ends at the first blank line. This finds the newline that closes the last entry, so
  // the blank line itself stays out of the text taken below.
  const std::size_t end = usage.find("\n\n", start);
  ASSERT_NE(end, std::string::npos) << usage;
  // Each key's line with the lines it runs on to joined to it: the key, then its words.
  std::vector<std::pair<std::string, std::string>> listed;
  // The length runs from the end of the heading up to and including the newline at end. The
  // heading has 29 characters, so with start at 100 and end at 400 the text begins at 129 and is
  // 401 - 100 - 29 = 272 characters long, its last one being character 400.
  std::istringstream lines(usage.substr(start + heading.size(), end + 1 - start - heading.size()));
  for (std::string line; std::getline(lines, line);) {
    // The key sits in the first 17 columns, padded with spaces, and the words follow. The length
    // is checked first because substr(17) throws on a line of fewer than 17 characters.
    ASSERT_GE(line.size(), 17u) << line;
    const std::string key = std::regex_replace(line.substr(0, 17), std::regex(R"(^\s+|\s+$)"), "");
    const std::string words = line.substr(17);
    // A blank key column marks a line that carries on the entry above. Its words are joined with
    // one space, so that a help text broken over two lines compares equal to the unbroken one in
    // the table. The assertion keeps back() from being called on an empty list.
    if (key.empty()) {
      ASSERT_FALSE(listed.empty()) << line;
      listed.back().second += " " + words;
    } else {
      listed.emplace_back(key, words);
    }
  }

  std::string letters;
  std::vector<std::string> names;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    // Builds the key column as the usage shows it: lower-case letters in the order of the table,
    // one space between them and none before the first.
    letters += std::string(letters.empty() ? "" : " ") + ScreenKeys::lower(kind.map_letter);
    names.push_back(std::string(kind.name));
  }
  // Entries 0 and 1 are read next, so a shorter list has to stop the test here.
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed[0].first, "arrows");
  EXPECT_EQ(listed[1].first, letters);
  // The names are searched for, not compared as a whole, so the usage may put other words around
  // them.
  for (const std::string& name : names) {
    EXPECT_NE(listed[1].second.find(name), std::string::npos) << name;
  }
  // Then Tab, which pages the hint line.
  ASSERT_EQ(listed.size(), 2 + ScreenKeys::COMMANDS.size() + 1);
  // Two entries come before the commands, so command 0 is entry 2 and Tab is the one after the
  // last command. The exact count checked above keeps these indices in range and rules out extra
  // keys.
  for (std::size_t i = 0; i < ScreenKeys::COMMANDS.size(); ++i) {
    const ScreenKeys::Command& command = ScreenKeys::COMMANDS[i];
    EXPECT_EQ(listed[2 + i].first, std::string(1, command.key));
    EXPECT_EQ(listed[2 + i].second, command.help);
  }
  EXPECT_EQ(listed.back().first, "Tab");
}

}  // namespace

namespace {

// `city --recover` in a state folder of its own (XDG_STATE_HOME), in UTC.
struct Listed {
  // The exit status of a run, with what it wrote to each stream kept apart, so that a complaint on
  // the wrong stream shows.
  int status;
  std::string out;
  std::string errors;
};

// The variables belong to the whole process, so they are set just for the run and then removed;
// values they had before are not put back. tzset follows each change of TZ so that the C library's
// local time takes it up.
Listed list_recoverable(const std::filesystem::path& state_home) {
  ::setenv("XDG_STATE_HOME", state_home.c_str(), 1);
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream errors;
  const int status = CommandLine(std::vector<std::string>{"--recover"}).run({in, out}, errors);
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("TZ");
  ::tzset();
  return {status, out.str(), errors.str()};
}

TEST(CommandLineRecoverTest, ListsTheGamesToRecoverALine) {
  TempDir dir;
  // Nothing yet, and no folder made for it.
  Listed listed = list_recoverable(dir.path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "Nothing to recover\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "city"));

  // A game that ended (a process of another boot) after a save and a turn.
  const JournalRecord::Game ended{{1, 1, "a boot long ago"}, 0};
  {
    // The inner block ends the lives of the journal and the folder before the listing reads what
    // they wrote.
    const StateFolder folder = StateFolder::open((dir.path() / "city").string()).value();
    CityJournal journal(folder, ended);
    ASSERT_TRUE(
        journal.begin(std::vector<JournalRecord::Any>{JournalRecord::Founded{10, {1, 150, 0}}}));
    // This comes before the save, so it is not counted in the listing. Only the turn recorded
    // after the save is, which gives '1 action after its last save', and the 2 in that record
    // gives 'turn 2'.
    ASSERT_TRUE(journal.record(JournalRecord::Built{5, {1, 1}, {1, 100, 0}}));
    // The listing names the game by the second string, the full path, and not by the short name
    // before it.
    ASSERT_TRUE(journal.saved({"a.sav", "/home/p/a.sav", {}, 1}));
    ASSERT_TRUE(journal.record(JournalRecord::Turned{{2, 100, 0}}));
  }
  listed = list_recoverable(dir.path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(listed.errors.empty()) << listed.errors;
  // Only the beginning is compared; what follows the last comma is left open.
  EXPECT_TRUE(listed.out.starts_with("/home/p/a.sav: turn 2, 1 action after its last save, "))
      << listed.out;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1) << listed.out;

  // A folder others may write in is not read.
  ::chmod((dir.path() / "city").c_str(), 0777);
  // chmod sets the mode exactly, untouched by the umask, so the complaint can be compared down to
  // its digits. The game listed a moment ago must now be absent from the output.
  listed = list_recoverable(dir.path());
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.errors, "city: cannot read " + (dir.path() / "city").string() +
                               ": others may write in it (its mode is 0777)\n");
}

}  // namespace
