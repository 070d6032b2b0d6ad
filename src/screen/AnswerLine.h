#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "LineEditor.h"
#include "ScreenKey.h"

// The answer to a question on the message line, and what the keys do to it: typing and pasting,
// the caret's moves and the erasing keys, as a shell edits its line (LineEditor). Nothing typed
// or pasted vanishes without a word: what an answer cannot hold (a Tab, a line's end, another
// control character, bytes that are no text, what passes the limit) is refused in words.
class AnswerLine {
 public:
  explicit AnswerLine(std::size_t byte_limit) : line(byte_limit) {}

  // What a key did to the answer: whether it was one that edits it, and what it refused to put
  // in, in words (empty when it refused nothing).
  struct Edit {
    bool edited = false;
    std::string refusal;
  };
  // Enter, Esc and the keypad's Enter are left to the question: they are no edits.
  Edit press(const ScreenKey& key);

  // A name offered as the answer, with the caret at its end.
  void offer(std::string_view offered) { line.set_text(offered); }
  const std::string& text() const { return line.text(); }
  // Scrolls the answer's view as little as the caret needs in `width` columns; what the view
  // then shows.
  void follow_caret(int width) { line.follow_caret(width); }
  LineEditor::View view(int width) const { return line.view(width); }

  // The words for bytes left out as no text, naming the first few of a run ("\377"), on the map
  // and in an answer alike.
  static std::string left_out(const std::string& bytes);

 private:
  // Text typed or pasted: whole or not at all, with a word for what is left out.
  std::string type(const ScreenKey& key);

  LineEditor line;
};
