// The answer line of a prompt: edits and where they leave the caret, characters of several
// bytes, of no columns and of two, the limit in bytes, and the view that scrolls with the caret.

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "LineEditor.h"
#include "Utf8Locale.h"
#include "Utf8Text.h"

namespace {

// Widths come from the locale, as on the screen: a UTF-8 one, where the machine has one.
class LineEditorTest : public testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so on a machine without such a locale
  // each test here is reported as skipped rather than failed.
  void SetUp() override {
    if (!locale.found()) {
      GTEST_SKIP() << "no UTF-8 locale on this machine: display widths cannot be checked";
    }
  }

 private:
  // As a member it is built before SetUp asks it for its result, and it lives until the test body
  // has finished.
  const Utf8Locale locale;
};

enum class Op { TYPE, LEFT, RIGHT, HOME, END, DELETE, BACKSPACE, KILL_START, KILL_END, KILL_WORD };

// The text is read for TYPE alone; the other operations carry an empty string.
struct Step {
  Op op;
  std::string typed;
};

// Drops what insert returns, so a test that needs to know whether the text went in whole must call
// insert itself, as the limit test does.
void apply(LineEditor& editor, const Step& step) {
  switch (step.op) {
    case Op::TYPE:
      (void)editor.insert(step.typed);
      break;
    case Op::LEFT:
      editor.left();
      break;
    case Op::RIGHT:
      editor.right();
      break;
    case Op::HOME:
      editor.home();
      break;
    case Op::END:
      editor.end();
      break;
    case Op::DELETE:
      editor.delete_forward();
      break;
    case Op::BACKSPACE:
      editor.delete_backward();
      break;
    case Op::KILL_START:
      editor.kill_to_start();
      break;
    case Op::KILL_END:
      editor.kill_to_end();
      break;
    case Op::KILL_WORD:
      editor.kill_word_before();
      break;
  }
}

// What a view `width` columns wide shows once the line followed its caret there, as the game
// settles it before each frame.
LineEditor::View shown_in(LineEditor& editor, int width) {
  // The order matters: following the caret may move where the view begins, and the view is then
  // taken from there. That start stays in the editor between calls, so each call here can scroll
  // the line, and the scrolling tests build on it.
  editor.follow_caret(width);
  return editor.view(width);
}

// The text with a '|' where the caret stands, as a view wide enough for all of it shows it.
std::string with_caret(LineEditor& editor) {
  // With at most 255 bytes in these lines, 1000 columns leave nothing to scroll, so the caret's
  // column in the view is also its column in the whole line.
  const int caret_column = shown_in(editor, 1000).caret_column;
  std::string shown = editor.text();
  // Turns a column into a byte offset by measuring the leading text that fills that many columns.
  // For "東" with the caret after it, the column is 2 but the head is 3 bytes long, so the bar goes
  // in at byte 3.
  shown.insert(Utf8Text::head(shown, caret_column).size(), "|");
  return shown;
}

// These constants can share their names with the operations because Op is a scoped enum.
const Step LEFT{Op::LEFT, ""};
const Step RIGHT{Op::RIGHT, ""};
const Step HOME{Op::HOME, ""};
const Step END{Op::END, ""};
const Step DEL{Op::DELETE, ""};
const Step BACKSPACE{Op::BACKSPACE, ""};
const Step CTRL_U{Op::KILL_START, ""};
const Step CTRL_K{Op::KILL_END, ""};
const Step CTRL_W{Op::KILL_WORD, ""};
Step type(std::string text) {
  return {Op::TYPE, std::move(text)};
}

// "e" and a combining acute accent: one character of three bytes, one column.
const std::string E_ACUTE = "e\u0301";

// The offered text is set first, which leaves the caret at its end, and the steps then run from
// there. The expected string holds both the final text and the caret, marked by the bar.
struct EditCase {
  const char* what;
  std::string offered;
  std::vector<Step> steps;
  std::string expected;
};

TEST_F(LineEditorTest, EditsAsAShellLineDoes) {
  const std::vector<EditCase> cases{
      {"typing", "", {type("hello")}, "hello|"},
      {"an offered name", "city.sav", {}, "city.sav|"},
      {"typing in the middle", "hello", {LEFT, LEFT, type("X")}, "helX|lo"},
      {"home", "hello", {HOME, type(">")}, ">|hello"},
      {"end", "hello", {HOME, RIGHT, END}, "hello|"},
      {"left at the start", "ab", {HOME, LEFT}, "|ab"},
      {"right at the end", "ab", {RIGHT}, "ab|"},
      {"delete", "hello", {HOME, DEL}, "|ello"},
      {"delete at the end", "hello", {DEL}, "hello|"},
      {"backspace", "hello", {BACKSPACE}, "hell|"},
      {"backspace at the start", "hello", {HOME, BACKSPACE}, "|hello"},
      {"kill to the start", "save game", {LEFT, LEFT, LEFT, LEFT, CTRL_U}, "|game"},
      {"kill to the end", "save game", {LEFT, LEFT, LEFT, LEFT, CTRL_K}, "save |"},
      {"kill a word", "my city", {CTRL_W}, "my |"},
      {"kill a word and the spaces after it", "my city  ", {CTRL_W}, "my |"},
      {"kill a word in the middle",
       "one two three",
       {LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, CTRL_W},
       "one | three"},
      {"kill a word at the start", "one", {HOME, CTRL_W}, "|one"},
      {"kill only spaces", "   ", {CTRL_W}, "|"},
      {"kill two words", "a b c", {CTRL_W, CTRL_W}, "a |"},
      {"control characters left out", "", {type("a\tb\nc\x1b[Ad\x7f\u0085!")}, "abc[Ad!|"},
      {"an offered name with a newline", "a\nb", {}, "ab|"},
      // A base character and its marks are one character.
      {"left over a mark", "n" + E_ACUTE + "e", {LEFT, LEFT}, "n|" + E_ACUTE + "e"},
      {"backspace over a mark", "n" + E_ACUTE + "e", {LEFT, BACKSPACE}, "n|e"},
      {"delete with its mark", "n" + E_ACUTE + "e", {HOME, RIGHT, DEL}, "n|e"},
      {"a mark typed after its base", "", {type("e"), type("\u0301"), LEFT}, "|" + E_ACUTE},
      {"a mark typed at the caret joins the character before",
       "ne",
       {LEFT, type("\u0301"), RIGHT, BACKSPACE},
       "n\u0301|"},
      {"wide characters", "東京", {LEFT, DEL}, "東|"},
      {"an emoji", "a😀b", {LEFT, LEFT, BACKSPACE, DEL}, "|b"},
      {"kill a word of wide characters", "東京 タワー", {CTRL_W}, "東京 |"},
      {"a byte that is not UTF-8",
       "a\xff"
       "b",
       {LEFT, LEFT, DEL},
       "a|b"},
      {"a sequence cut short", "a\xe6\x9d", {LEFT, LEFT, BACKSPACE}, "|\xe6\x9d"},
  };
  for (const EditCase& edit : cases) {
    LineEditor editor(255);
    // The return value must be true even for the offered "a\nb", which becomes "ab": leaving out a
    // control character does not count as cutting the text.
    ASSERT_TRUE(editor.set_text(edit.offered)) << edit.what;
    for (const Step& step : edit.steps) {
      apply(editor, step);
    }
    EXPECT_EQ(with_caret(editor), edit.expected) << edit.what;
  }
}

// The limit counts bytes. The flag is the result of the last TYPE step, whatever earlier ones
// returned.
struct LimitCase {
  const char* what;
  std::size_t limit;
  std::vector<Step> steps;
  std::string expected;
  bool last_insert_whole;
};

// "東" takes 3 bytes, so under a limit of 5 it fits after "ab" (2 + 3) but not after "abc" (3 + 3),
// where it is left out whole. "abe" with a combining mark is 5 bytes against a limit of 4:
// dropping the mark alone would fit, yet the "e" goes with it, as the two are one character.
TEST_F(LineEditorTest, KeepsWithinItsLimitWithoutCuttingACharacter) {
  const std::vector<LimitCase> cases{
      {"a paste that fits exactly", 5, {type("abcde")}, "abcde|", true},
      {"a paste one byte too long", 5, {type("abcdef")}, "abcde|", false},
      {"a wide character that would pass it", 5, {type("abc東")}, "abc|", false},
      {"a wide character that fits exactly", 5, {type("ab東")}, "ab東|", true},
      {"a mark kept with its base", 4, {type("abe\u0301")}, "ab|", false},
      {"typing into a full line", 3, {type("abc"), HOME, type("x")}, "|abc", false},
      {"a paste in the middle", 5, {type("abcd"), LEFT, LEFT, type("xyz")}, "abx|cd", false},
      {"room again after a deletion", 3, {type("abc"), BACKSPACE, type("d")}, "abd|", true},
      {"control characters take no room",
       3,
       {type("a\x01"
             "b\x02"
             "c")},
       "abc|",
       true},
  };
  for (const LimitCase& limit : cases) {
    LineEditor editor(limit.limit);
    bool whole = true;
    for (const Step& step : limit.steps) {
      if (step.op == Op::TYPE) {
        // Each typing step overwrites the flag, so an insert that was cut short earlier does not
        // count against a later one that fits.
        whole = editor.insert(step.typed);
      } else {
        apply(editor, step);
      }
    }
    EXPECT_EQ(with_caret(editor), limit.expected) << limit.what;
    EXPECT_EQ(whole, limit.last_insert_whole) << limit.what;
    EXPECT_LE(editor.text().size(), limit.limit) << limit.what;
  }
}

TEST_F(LineEditorTest, AnOfferedNameTooLongIsCutAtACharacter) {
  LineEditor editor(4);
  // "ab" is 2 bytes and "東" would make 5, past the limit of 4, so the cut falls before it and one
  // byte stays unused. The second call replaces the text instead of adding to it.
  EXPECT_FALSE(editor.set_text("ab東京"));
  EXPECT_EQ(with_caret(editor), "ab|");
  EXPECT_TRUE(editor.set_text("東"));
  EXPECT_EQ(with_caret(editor), "東|");
}

// The caret starts at the end of the text and moves left the given number of times before the view
// is taken.
struct ColumnCase {
  const char* what;
  std::string text;
  int lefts;
  std::string shown;
  int caret_column;
};

// Columns, not bytes nor code points: each case puts the three apart.
TEST_F(LineEditorTest, PlacesTheCaretByDisplayColumns) {
  // "東京x" is 7 bytes and 3 code points but 5 columns. The stray byte appears as "?" in the view,
  // so expected text there can differ from the line's own.
  const std::vector<ColumnCase> cases{
      {"wide characters, caret at the end", "東京x", 0, "東京x", 5},
      {"wide characters, caret between them", "東京x", 2, "東京x", 2},
      {"a combining mark", "n" + E_ACUTE + "e", 0, "n" + E_ACUTE + "e", 3},
      {"after a combining mark", "n" + E_ACUTE + "e", 1, "n" + E_ACUTE + "e", 2},
      {"an emoji", "😀ok", 2, "😀ok", 2},
      {"a stray byte is a column",
       "a\xff"
       "b",
       0, "a?b", 3},
  };
  for (const ColumnCase& column : cases) {
    LineEditor editor(255);
    ASSERT_TRUE(editor.set_text(column.text));
    for (int i = 0; i < column.lefts; ++i) {
      editor.left();
    }
    const LineEditor::View view = shown_in(editor, 20);
    EXPECT_EQ(view.text, column.shown) << column.what;
    EXPECT_EQ(view.caret_column, column.caret_column) << column.what;
  }
}

TEST_F(LineEditorTest, ScrollsALongLineAsLittleAsItMust) {
  LineEditor editor(255);
  ASSERT_TRUE(editor.insert("abcdefghij"));
  // The caret at the end takes a column of its own.
  LineEditor::View view = shown_in(editor, 5);
  EXPECT_EQ(view.text, "ghij");
  EXPECT_EQ(view.caret_column, 4);

  editor.home();
  view = shown_in(editor, 5);
  EXPECT_EQ(view.text, "abcde");
  EXPECT_EQ(view.caret_column, 0);

  // Moving within the view leaves it where it is; one step past its edge moves it one.
  for (int i = 0; i < 4; ++i) {
    editor.right();
  }
  EXPECT_EQ(shown_in(editor, 5).text, "abcde");
  EXPECT_EQ(shown_in(editor, 5).caret_column, 4);
  // The caret goes from "e" to "f", index 5. The view has to begin at index 1 to keep it in the
  // last column.
  editor.right();
  view = shown_in(editor, 5);
  EXPECT_EQ(view.text, "bcdef");
  EXPECT_EQ(view.caret_column, 4);
  // Three steps back put the caret on "c", index 2, still inside a view that begins at index 1, so
  // its column is 2 - 1 = 1.
  for (int i = 0; i < 3; ++i) {
    editor.left();
  }
  view = shown_in(editor, 5);
  EXPECT_EQ(view.text, "bcdef");
  EXPECT_EQ(view.caret_column, 1);
  editor.left();
  editor.left();
  view = shown_in(editor, 5);
  EXPECT_EQ(view.text, "abcde");
  EXPECT_EQ(view.caret_column, 0);
}

TEST_F(LineEditorTest, ShowsMoreOfTheLineWhenItShrinks) {
  LineEditor editor(255);
  ASSERT_TRUE(editor.insert("abcdefghij"));
  // This check also scrolls the line to begin at "g", the position that the deletions below start
  // from.
  ASSERT_EQ(shown_in(editor, 5).text, "ghij");
  for (int i = 0; i < 3; ++i) {
    editor.delete_backward();
  }
  // Seven letters are left. Beginning at "g" would still hold the caret but show a single letter,
  // so the view moves back to index 3, where four letters and the caret fill the 5 columns.
  const LineEditor::View view = shown_in(editor, 5);
  EXPECT_EQ(view.text, "defg");
  EXPECT_EQ(view.caret_column, 4);
  editor.kill_to_start();
  EXPECT_EQ(shown_in(editor, 5).text, "");
  EXPECT_EQ(shown_in(editor, 5).caret_column, 0);
}

TEST_F(LineEditorTest, NeverShowsHalfAWideCharacter) {
  LineEditor editor(255);
  ASSERT_TRUE(editor.set_text("ab東c"));
  editor.home();
  // "ab" uses 2 of the 3 columns and "東" needs 2 more, so it is left out and the last column stays
  // unused.
  LineEditor::View view = shown_in(editor, 3);
  EXPECT_EQ(view.text, "ab");
  // On the wide character, the caret needs both its columns in view.
  editor.right();
  editor.right();
  // "東" covers columns 2 and 3 of the line, so a view of 3 must begin at column 1, on "b".
  view = shown_in(editor, 3);
  EXPECT_EQ(view.text, "b東");
  EXPECT_EQ(view.caret_column, 1);
  editor.end();
  // The caret after "c" stands in column 5 of the line. A view of 4 begins at column 2, the start
  // of "東", which puts the caret in column 3.
  view = shown_in(editor, 4);
  EXPECT_EQ(view.text, "東c");
  EXPECT_EQ(view.caret_column, 3);
}

// Whatever the text, the caret and the width: the view stays within its width, the caret in
// it, and the text shown is the line's own from where the view begins.
TEST_F(LineEditorTest, KeepsTheCaretInViewAtEveryWidth) {
  const std::vector<std::string> texts{
      "", "plain text", "東京タワー", "a😀b😀c", "n" + E_ACUTE + "e" + E_ACUTE + "x", "a\xff\xfe東"};
  for (const std::string& text : texts) {
    // Starts at 1, narrower than a wide character, where the bounds on the caret must hold all the
    // same.
    for (int width = 1; width <= 12; ++width) {
      LineEditor editor(255);
      ASSERT_TRUE(editor.set_text(text));
      editor.home();
      // A text has no more characters than bytes, so this many steps bring the caret to the end;
      // further ones leave it there.
      for (std::size_t step = 0; step <= text.size(); ++step) {
        const LineEditor::View view = shown_in(editor, width);
        // Each wide character comes from at least one byte, so the byte count plus one has room
        // for the text and its terminator.
        std::wstring wide(view.text.size() + 1, L'\0');
        const std::size_t length = std::mbstowcs(wide.data(), view.text.c_str(), wide.size());
        // mbstowcs returns this value for bytes it cannot convert. The test must stop here, since
        // the length is passed on to wcswidth.
        ASSERT_NE(length, static_cast<std::size_t>(-1)) << text;
        const int columns = ::wcswidth(wide.c_str(), length);
        SCOPED_TRACE(text + " at width " + std::to_string(width));
        EXPECT_LE(columns, width);
        EXPECT_GE(view.caret_column, 0);
        EXPECT_LT(view.caret_column, width);
        // The caret may stand just after the last character shown, where the two are equal. This
        // also catches the -1 that wcswidth gives for an unprintable character, since the caret's
        // column is at least 0.
        EXPECT_LE(view.caret_column, columns);
        editor.right();
      }
    }
  }
}

// A whole insert takes all the text or none of it.
TEST_F(LineEditorTest, AWholeInsertTakesAllOrNothing) {
  LineEditor editor(6);
  EXPECT_TRUE(editor.insert_whole("ab\tc"));
  EXPECT_EQ(editor.text(), "abc");
  // The tab, the carriage return, the newline and U+0085 make four: the last is one control
  // character though it takes two bytes.
  EXPECT_EQ(LineEditor::controls_in("ab\tc\r\n\xc2\x85"), 4u);
  // "abc" leaves 3 bytes of the 6, and "defg" needs 4, so not even the part that would fit goes
  // in.
  EXPECT_FALSE(editor.insert_whole("defg"));
  EXPECT_EQ(editor.text(), "abc");
  // Four bytes are offered with 3 free, but the newline is left out before the room is measured,
  // so "def" fits exactly.
  EXPECT_TRUE(editor.insert_whole("de\nf"));
  EXPECT_EQ(editor.text(), "abcdef");
  EXPECT_EQ(editor.room(), 0u);
}

}  // namespace
