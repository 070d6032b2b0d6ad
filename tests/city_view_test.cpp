// The words that a front end shows beside the city: what a request did, why one was refused,
// what each kind does, with the numbers of its rule, and file names shown so that a message is
// one line that acts on nothing, however the name was typed.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include "BuildingKind.h"
#include "City.h"
#include "CityView.h"
#include "Clinic.h"
#include "GameEngine.h"
#include "GoldMine.h"
#include "SaveFile.h"

namespace {

// Passes on the reference that BuildingKind::of returns, so the tables below name a kind by its
// type alone.
const BuildingKind& kind(Building::Type type) {
  return BuildingKind::of(type);
}

TEST(CityViewTest, WordsForWhatARequestDidOrWhyItWasRefused) {
  struct Case {
    std::string words;
    const char* expected;
  };
  // The calls run while the table is built; the loop only compares. The rows cover the choice of
  // article ("a House", "an Apartment"), x before y in a position, and a loss, whose sign follows
  // the dollar sign: -5 gives "$-5". The kind given to cannot_construct_on is the one already
  // standing there, not the one asked for.
  const Case cases[] = {
      {CityView::founded(14), "A new city of 14 by 14, with $150 to spend"},
      {CityView::loaded("my city.sav"), "Loaded my city.sav"},
      {CityView::saved("my city.sav"), "Saved to my city.sav"},
      {CityView::constructed(kind(Building::HOUSE), {2, 5}), "Built a House at (2,5) for $50"},
      {CityView::constructed(kind(Building::APARTMENT), {0, 999}),
       "Built an Apartment at (0,999) for $300"},
      {CityView::demolished(kind(Building::GOLD_MINE), {3, 4}),
       "Demolished a Gold Mine at (3,4); nothing is refunded"},
      {CityView::turn_begun(3, 12), "Turn 3 begins; the last one brought $12"},
      {CityView::turn_begun(2, -5), "Turn 2 begins; the last one brought $-5"},
      {CityView::not_enough_budget(kind(Building::HOSPITAL), 150),
       "Not enough budget: a Hospital costs $500, the budget is $150"},
      {CityView::cannot_construct_on({4, 4}, kind(Building::SILVER_MINE)),
       "Cannot construct at (4,4): a Silver Mine stands there"},
      {CityView::nothing_to_demolish({0, 9}), "Cannot demolish at (0,9): the cell is empty"},
  };
  for (const Case& c : cases) {
    // A std::string against a C string compares the characters, not addresses. EXPECT rather than
    // ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(c.words, c.expected);
  }
}

// The numbers are written out in the rows, so changing a kind's rule fails here until its row is
// changed too.
TEST(CityViewTest, EveryKindsRuleQuotesItsNumbers) {
  const struct {
    Building::Type type;
    const char* rule;
  } cases[] = {
      {Building::CLINIC, "adds 60 / (1 + health neighbours) to the growth rate"},
      {Building::HOSPITAL, "adds 360 / (1 + health neighbours) to the growth rate"},
      {Building::SILVER_MINE, "earns 1 x (population + neighbours' population) a turn"},
      {Building::GOLD_MINE,
       "earns 2 x (population + neighbours' population) a turn; holds back the homes beside "
       "it"},
      {Building::HOUSE, "houses up to 50 x (1 + home neighbours)"},
      {Building::APARTMENT, "houses up to 250 x (1 + home neighbours)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CityView::kind_rule(kind(c.type)), c.rule);
  }
  // Guards the table itself: a kind added to BuildingKind::ALL without a row above fails by name
  // instead of going unchecked.
  for (const BuildingKind& every : BuildingKind::ALL) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&](const auto& c) { return c.type == every.type; }))
        << every.name << " has no case here";
  }
  // The rows fix the wording; these two checks tie the quoted numbers to the constants of the
  // classes, so the words cannot keep an old number when a constant changes.
  EXPECT_NE(CityView::kind_rule(kind(Building::CLINIC)).find(std::to_string(Clinic::CONTRIBUTION)),
            std::string::npos);
  EXPECT_NE(CityView::kind_rule(kind(Building::GOLD_MINE)).find(std::to_string(GoldMine::FACTOR)),
            std::string::npos);
}

TEST(CityViewTest, NewCitySizesAreThoseOfTheStartMenu) {
  // The range runs past both ends, through zero and negative sizes. Accepted are 10, 12, 14, 16,
  // 18 and 20; 8 and 22 are even but out of range, 11 is in range but odd.
  for (int size = -2; size <= 24; ++size) {
    EXPECT_EQ(CityView::is_new_city_size(size), size >= 10 && size <= 20 && size % 2 == 0) << size;
  }
}

// The name also becomes the last part of the test's name, so it must be unique among the rows and
// made of letters and digits.
struct ShownName {
  const char* name;
  std::string given;
  std::string shown;
};

// googletest finds this by the namespace of its argument, so it must stay beside ShownName.
// Writing the name alone keeps the raw control bytes of `given` out of the test listing.
void PrintTo(const ShownName& c, std::ostream* out) {
  *out << c.name;
}

class ShownNameTest : public testing::TestWithParam<ShownName> {};

TEST_P(ShownNameTest, IsOneLineThatActsOnNothing) {
  EXPECT_EQ(CityView::shown_name(GetParam().given), GetParam().shown);
}

// Exactly at the limit: this name is expected whole, and one byte more makes it cut.
const std::string LONGEST(SaveFile::MAX_NAME_LENGTH, 's');

// `times` times `piece`, after `start`.
std::string repeated(const std::string& piece, int times, const std::string& start = "") {
  std::string whole = start;
  // With zero or fewer times the loop does not run and `start` comes back unchanged.
  for (int i = 0; i < times; ++i) {
    whole += piece;
  }
  return whole;
}

// Well-formed letters pass through; control characters and each byte of malformed UTF-8 become
// escapes. The literal with \x9b is split because a hex escape would take the following 2 as
// another digit. A cut falls between whole pieces once 64 bytes are reached: "e" and 31 two-byte
// letters make 63, so a 32nd is taken, giving 65 before the dots, while 16 four-byte escapes make
// exactly 64.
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

// Checks that the sentences escape the names put into them, as shown_name does on its own. Being a
// plain TEST, it is listed apart from the parameterised cases, which carry the prefix Names.
TEST(ShownNameTest, RefusalsShowNamesSafely) {
  EXPECT_EQ(CityView::cannot_save("a\nb", "permission denied"),
            "Cannot save to a\\nb: permission denied");
  EXPECT_EQ(CityView::cannot_load("\x1b[2J", "no such file or directory"),
            "Cannot load \\033[2J: no such file or directory");
  EXPECT_EQ(CityView::saved("a\tb"), "Saved to a\\tb");
  EXPECT_EQ(CityView::loaded("\x1b]0;x\a"), "Loaded \\033]0;x\\007");
  // A reason may quote a folder.
  EXPECT_EQ(
      CityView::cannot_save("c", "cannot create a temporary file in a\x1b[2J: permission denied"),
      "Cannot save to c: cannot create a temporary file in a\\033[2J: permission denied");
}

// However long the word typed for a file name, the prompt keeps only enough of it for the save
// or the load to refuse it, and the word after it is the next answer.
TEST(FilenamePromptTest, KeepsNoMoreOfAWordThanAnyNameCanBe) {
  // The lengths sit at the limit, one and two past it, at an exact multiple of what is kept, and
  // far beyond it. The last is spelt as a size_t because the braced list needs one element type.
  for (std::size_t length :
       {SaveFile::MAX_NAME_LENGTH, SaveFile::MAX_NAME_LENGTH + 1, SaveFile::MAX_NAME_LENGTH + 2,
        3 * (SaveFile::MAX_NAME_LENGTH + 1), std::size_t{1} << 20}) {
    // Adds the length to the message of a failure anywhere in this pass.
    SCOPED_TRACE(length);
    std::istringstream in(std::string(length, 'n') + "\nnext");
    std::ostringstream out;
    const std::optional<std::string> name = prompt_for_filename(Console{in, out});
    // Ends the test when no name came back, since the next line dereferences it.
    ASSERT_TRUE(name);
    // One byte over the limit is kept: a word of exactly the limit stays whole, and a longer one
    // still shows that it is too long.
    EXPECT_EQ(name->size(), std::min(length, SaveFile::MAX_NAME_LENGTH + 1));
    std::string next;
    in >> next;
    // Had the rest of the long word been left in the stream, this would read a run of n instead.
    EXPECT_EQ(next, "next");
  }
}

}  // namespace
