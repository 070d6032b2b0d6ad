// Text fitted to the screen's columns: lines broken at spaces, and inside a word only where the
// word is wider than a line; a quoted name cut in the middle, and what is cut where even that does
// not fit; the first form that fits.

#include "ScreenText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf8Locale.h"

namespace {

TEST(ScreenTextTest, WrapsAtSpacesAndInsideAWordOnlyWhereItMust) {
  const Utf8Locale locale;
  const struct {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"a house of its own", 7, {"a house", "of its", "own"}},
      {"fits", 4, {"fits"}},
      {"overlong word", 4, {"over", "long", "word"}},
      // A character wider than the whole line still takes a line of its own.
      {"\xE7\x94\xBA\xE7\x94\xBA", 1, {"\xE7\x94\xBA", "\xE7\x94\xBA"}},
      {"no room", 0, {"n", "o", "r", "o", "o", "m"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenText::wrap(c.text, c.width), c.lines) << c.text << " in " << c.width;
  }
}

TEST(ScreenTextTest, CutsTheNameFirstThenTheWordsAfterIt) {
  const Utf8Locale locale;
  const struct {
    const char* before;
    const char* name;
    const char* after;
    int width;
    bool utf8;
    const char* fitted;
  } cases[] = {
      {"Saved to ", "city.sav", "", 40, false, "Saved to city.sav"},
      {"Saved to ", "a-long-name.sav", "", 20, false, "Saved to a-lo....sav"},
      {"Saved to ", "a-long-name.sav", "", 20, true,
       "Saved to a-lon\xE2\x80\xA6"
       "e.sav"},
      // No room for two characters of the name: the words around it keep what fits.
      {"Saved to ", "a-long-name.sav", " at last", 19, false, "Saved to ... at las"},
      // No name: the end goes, and the ellipsis says so.
      {"", "", "Not enough budget for a Hospital", 12, false, "Not enoug..."},
      {"", "", "Not enough budget for a Hospital", 12, true, "Not enough \xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenText::fitted_name(c.before, c.name, c.after, c.width, c.utf8), c.fitted)
        << c.name << c.after << " in " << c.width;
  }
}

TEST(ScreenTextTest, FirstFittingGivesTheFirstFormThatFitsOrNothing) {
  EXPECT_EQ(ScreenText::first_fitting({"the long form", "short"}, 10), "short");
  EXPECT_EQ(ScreenText::first_fitting({"the long form", "short"}, 20), "the long form");
  EXPECT_EQ(ScreenText::first_fitting({"the long form", "short"}, 4), "");
}

}  // namespace
