// The answer to a question: the control letters edit it as the named keys do, as a shell's line
// editor has them, and a control letter of no edit is none.

#include "AnswerLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Key = ScreenKey;

// The keys of a row: a control letter as ^ and the letter, anything else typed.
std::vector<Key> keys_of(const std::string& spelled) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < spelled.size(); ++i) {
    if (spelled[i] == '^' && i + 1 < spelled.size()) {
      keys.push_back(Key::control(spelled[++i]));
    } else {
      keys.push_back(Key::typed(std::string(1, spelled[i])));
    }
  }
  return keys;
}

TEST(AnswerLineTest, ControlLettersEditAsTheirKeysDo) {
  const struct {
    const char* keys;  // pressed on "one two", the caret at its end
    const char* text;
    const char* named;  // the same edit by the named keys
  } cases[] = {
      {"^b^bX", "one tXwo", "Left Left X"},
      {"^a^fX", "oXne two", "Home Right X"},
      {"^a^dX", "Xne two", "Home Delete X"},
      {"^hX", "one twX", "Backspace X"},
      {"^a^eX", "one twoX", "Home End X"},
      {"^b^uX", "Xo", "Left, all before the caret"},
      {"^a^f^kX", "oX", "Right, all after the caret"},
      {"^wX", "one X", "the word before the caret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    AnswerLine answer(64);
    answer.offer("one two");
    for (const Key& key : keys_of(c.keys)) {
      const AnswerLine::Edit edit = answer.press(key);
      EXPECT_TRUE(edit.edited);
      EXPECT_EQ(edit.refusal, "");
    }
    EXPECT_EQ(answer.text(), c.text);
  }
  // A control letter that edits nothing is no edit, and changes nothing.
  AnswerLine answer(64);
  answer.offer("one two");
  for (const char letter : std::string("zgq")) {
    EXPECT_FALSE(answer.press(Key::control(letter)).edited) << letter;
  }
  EXPECT_EQ(answer.text(), "one two");
}

}  // namespace
