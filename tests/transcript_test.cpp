// The transcripts of tests/transcripts, played inside this program through the game's own entry
// (CommandLine::run) with the player's input and everything the game prints held in memory: the
// whole set in about the time that starting the sanitized game takes for two of them, so that
// the quick loop plays every case after every change. The test command also plays each case
// with the real program (run_transcript.sh), standard streams and exit included.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Building.h"
#include "CommandLine.h"
#include "GameEngine.h"
#include "LargeText.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path CASES = fs::path(CITY_SOURCE_DIR) / "tests" / "transcripts";

// The answers for a choice that does not exist, in place of the names that transcripts give
// them, as transcript_sentinels gives them to run_transcript.sh.
std::string with_choices_in_place(std::string text) {
  const std::pair<std::string, std::string> choices[] = {
      {"{NO_SUCH_KIND}", std::to_string(Building::TYPE_COUNT + 1)},
      {"{NO_SUCH_OPTION}", std::to_string(GameEngine::main_menu_size() + 1)},
  };
  for (const auto& [name, value] : choices) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

std::string read_or(const fs::path& path, std::string otherwise) {
  return fs::exists(path) ? read_file(path) : otherwise;
}

// Every case: a name with a .in or a .args file.
std::vector<std::string> case_names() {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(CASES)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".in" || path.extension() == ".args") {
      names.insert(path.stem().string());
    }
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> arguments_of(const fs::path& args_file) {
  std::vector<std::string> arguments;
  if (fs::exists(args_file)) {
    std::istringstream lines(read_file(args_file));
    for (std::string line; std::getline(lines, line);) {
      arguments.push_back(line);
    }
  }
  return arguments;
}

// The working folder of a case for as long as it plays.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(previous); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous;
};

class TranscriptTest : public testing::TestWithParam<std::string> {};

TEST_P(TranscriptTest, PrintsWhatTheCaseExpects) {
  const fs::path base = CASES / GetParam();
  const CommandLine command_line(arguments_of(fs::path(base).concat(".args")));
  if (command_line.get_request() == CommandLine::PLAY_ON_SCREEN) {
    GTEST_SKIP() << "the full screen asks for the program's own terminal: run_transcript.sh "
                    "plays this case";
  }
  const std::string input = with_choices_in_place(read_or(fs::path(base).concat(".in"), ""));
  if (input.find("/dev/std") != std::string::npos ||
      input.find("/proc/self/fd/") != std::string::npos) {
    GTEST_SKIP() << "the case names the program's own standard streams, which this test shares "
                    "with ctest: run_transcript.sh plays it";
  }
  const TempDir folder;
  for (const fs::directory_entry& fixture : fs::directory_iterator(CASES / "fixtures")) {
    write_file(folder.path() / fixture.path().filename(),
               with_choices_in_place(read_file(fixture.path())));
  }
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream errors;
  int status = 0;
  {
    const InFolder playing(folder.path());
    status = command_line.run({in, out}, errors);
  }
  EXPECT_EQ(status, std::stoi(read_or(fs::path(base).concat(".status"), "0")));
  EXPECT_EQ(errors.str(), read_or(fs::path(base).concat(".err"), ""));
  EXPECT_EQ(first_difference(read_or(fs::path(base).concat(".out"), ""), out.str()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TranscriptTest, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // game_turns_and_status gives GameTurnsAndStatus.
                           std::string name;
                           bool word_start = true;
                           for (const char c : info.param) {
                             if (c == '_') {
                               word_start = true;
                             } else {
                               name += word_start ? static_cast<char>(
                                                        std::toupper(static_cast<unsigned char>(c)))
                                                  : c;
                               word_start = false;
                             }
                           }
                           return name;
                         });

}  // namespace
