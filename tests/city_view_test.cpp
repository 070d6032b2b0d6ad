// What the messages make of a file name: one line that acts on nothing when printed, however the
// name was typed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CityView.h"
#include "GameEngine.h"
#include "SaveFile.h"

namespace {

struct ShownName {
  const char* name;
  std::string given;
  std::string shown;
};

void PrintTo(const ShownName& c, std::ostream* out) {
  *out << c.name;
}

class ShownNameTest : public testing::TestWithParam<ShownName> {};

TEST_P(ShownNameTest, IsOneLineThatActsOnNothing) {
  EXPECT_EQ(CityView::shown_name(GetParam().given), GetParam().shown);
}

const std::string LONGEST(SaveFile::MAX_NAME_LENGTH, 's');

// `times` times `piece`, after `start`.
std::string repeated(const std::string& piece, int times, const std::string& start = "") {
  std::string whole = start;
  for (int i = 0; i < times; ++i) {
    whole += piece;
  }
  return whole;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownNameTest,
    testing::Values(ShownName{"Plain", "my city.sav", "my city.sav"},
                    ShownName{"Backslash", "a\\b", "a\\b"},
                    ShownName{"NewlineAndTab", "a\nb\tc", "a\\nb\\tc"},
                    ShownName{"TitleAndClearScreen", "x\x1b]0;PWNED\a\x1b[2J",
                              "x\\033]0;PWNED\\007\\033[2J"},
                    ShownName{"Delete", "a\x7f", "a\\177"},
                    ShownName{"Letters", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8f\xa0",
                              "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8f\xa0"},
                    ShownName{"SingleByteControlOfTerminals",
                              "a\xc2\x9b"
                              "2J",
                              "a\\302\\2332J"},
                    ShownName{"StrayContinuationByte", "a\x80z", "a\\200z"},
                    ShownName{"CutShort", "a\xe6\x97", "a\\346\\227"},
                    ShownName{"Overlong", "\xc0\xaf", "\\300\\257"},
                    ShownName{"Surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
                    ShownName{"PastTheLastCharacter", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
                    ShownName{"LongestNameWhole", LONGEST, LONGEST},
                    ShownName{"TooLongIsCut", LONGEST + "s", std::string(64, 's') + "..."},
                    ShownName{"TooLongIsCutBetweenLetters", repeated("\xc3\xa9", 2100, "e"),
                              repeated("\xc3\xa9", 32, "e") + "..."},
                    ShownName{"TooLongIsCutBetweenEscapes", std::string(5000, '\x1b'),
                              repeated("\\033", 16) + "..."}),
    [](const testing::TestParamInfo<ShownName>& info) { return std::string(info.param.name); });

TEST(ShownNameTest, RefusalsShowNamesSafely) {
  EXPECT_EQ(CityView::cannot_save("a\nb", "permission denied"),
            "Cannot save to a\\nb: permission denied");
  EXPECT_EQ(CityView::cannot_load("\x1b[2J", "no such file or directory"),
            "Cannot load \\033[2J: no such file or directory");
  // A reason may quote a folder.
  EXPECT_EQ(
      CityView::cannot_save("c", "cannot create a temporary file in a\x1b[2J: permission denied"),
      "Cannot save to c: cannot create a temporary file in a\\033[2J: permission denied");
}

// However long the word typed for a file name, the prompt keeps only enough of it for the save
// or the load to refuse it, and the word after it is the next answer.
TEST(FilenamePromptTest, KeepsNoMoreOfAWordThanAnyNameCanBe) {
  for (std::size_t length :
       {SaveFile::MAX_NAME_LENGTH, SaveFile::MAX_NAME_LENGTH + 1, SaveFile::MAX_NAME_LENGTH + 2,
        3 * (SaveFile::MAX_NAME_LENGTH + 1), std::size_t{1} << 20}) {
    SCOPED_TRACE(length);
    std::istringstream in(std::string(length, 'n') + "\nnext");
    std::ostringstream out;
    const std::optional<std::string> name = prompt_for_filename(Console{in, out});
    ASSERT_TRUE(name);
    EXPECT_EQ(name->size(), std::min(length, SaveFile::MAX_NAME_LENGTH + 1));
    std::string next;
    in >> next;
    EXPECT_EQ(next, "next");
  }
}

}  // namespace
