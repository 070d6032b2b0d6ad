#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The answer line of a prompt, edited as a shell's line is: UTF-8 text and a caret, moved and
// edited a character at a time, where a character is what the player sees as one: a base
// character with the combining marks that follow it, a wide CJK character, an emoji. The caret
// always stands between two such characters.
//
// What is shown goes by display columns, as Utf8Text counts them in the current locale: a
// combining mark takes none, a wide character two. The line keeps where its view begins, and
// moves it as little as it must for the caret to stay in view.
//
// The text never holds a control character, nor more bytes than the limit given at
// construction. A byte that is not part of valid UTF-8 counts as a character one column wide.
class LineEditor {
 public:
  explicit LineEditor(std::size_t byte_limit) : byte_limit(byte_limit) {}

  // Puts typed text (a character, or a whole paste) at the caret, and the caret after it.
  // Control characters are left out. As much as fits in the limit goes in, ending on a whole
  // character; false when anything had to be left out for want of room.
  bool insert(std::string_view typed);
  // The same, but all of it or nothing: false, with the line as it was, when what is left of
  // the text once its controls are left out does not fit whole.
  bool insert_whole(std::string_view typed);
  // Replaces the whole text, as when a name is offered, with the caret at its end. The same
  // rules as for typing hold: false when the text could not be taken whole.
  bool set_text(std::string_view offered);

  void left();
  void right();
  void home();
  void end();

  // Delete: the character under the caret. Backspace: the one before it.
  void delete_forward();
  void delete_backward();
  // Ctrl-U and Ctrl-K: everything before the caret, or from it to the end.
  void kill_to_start();
  void kill_to_end();
  // Ctrl-W: the word before the caret, with the spaces between it and the caret.
  void kill_word_before();

  const std::string& text() const { return line; }
  std::size_t limit() const { return byte_limit; }

  // The part of the line in a view `width` columns wide, and the column of the caret in it.
  struct View {
    std::string text;
    int caret_column = 0;
  };
  // Scrolls the line, if need be, so that the caret and the character under it are in a view
  // `width` columns wide, as little as it must since the line was last followed.
  void follow_caret(int width);
  // What a view `width` columns wide shows, from where the line was last followed. Text out of
  // view at the right fills the view whole: no wide character is shown cut in two. Bytes that
  // are not UTF-8 are shown as '?'.
  View view(int width) const;

  // How many control characters the text holds, which insert leaves out.
  static std::size_t controls_in(std::string_view text);
  // The bytes the line has room for.
  std::size_t room() const { return line.size() < byte_limit ? byte_limit - line.size() : 0; }

 private:
  // Where each character of the line begins, and the line's end last.
  std::vector<std::size_t> boundaries() const;
  // Brings the caret and the view's start back onto the start of a character after an edit.
  void settle();
  void erase(std::size_t from, std::size_t to);

  std::size_t byte_limit;
  std::string line;
  std::size_t caret_at = 0;
  // Where the view begins, in bytes; kept from one follow_caret to the next.
  std::size_t view_start = 0;
};
