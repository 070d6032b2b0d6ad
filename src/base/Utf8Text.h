#pragma once

#include <cstddef>
#include <string_view>

// Text in UTF-8 as a terminal shows it: the game's one reader of its characters, and its one
// measure of their width, the columns a terminal gives each character in the current locale
// (as wcwidth() says: a combining mark takes none, a wide character two).
//
// A character is what the player sees as one: a code point with the marks of no width that follow
// it. A byte that is not part of well-formed UTF-8 (a stray continuation byte, a lead byte cut
// short, an overlong form, a surrogate, anything past U+10FFFF) is one unit of its own, one column
// wide, as is a character that the locale cannot show (wcwidth() says -1: a control character,
// or anything but ASCII in an 8-bit locale): a caret must never stand on nothing.
class Utf8Text {
 public:
  // One code point read from the bytes, or one byte that is not part of valid UTF-8.
  struct Unit {
    std::size_t length;
    char32_t code;
    bool valid;
  };

  // How many bytes a character takes that begins with this byte: 1 for ASCII, 0 for a byte that
  // cannot begin one (a continuation byte, the overlong leads C0 and C1, and F5 to FF).
  static std::size_t sequence_length(unsigned char lead);
  // Whether the byte may follow the bytes of a character begun (at least its lead byte): the
  // second byte's range rules out the overlong forms, the surrogates and what lies past U+10FFFF.
  // For a reader that gets its bytes one at a time.
  static bool continues(std::string_view begun, unsigned char byte);
  // The unit that begins at `at`, which must lie inside the text.
  static Unit decode(std::string_view text, std::size_t at);

  // A control character: C0, DEL or C1 (U+0080 to U+009F, which some terminals obey like escape
  // sequences).
  static bool is_control(const Unit& unit);
  // The columns a unit takes on the terminal.
  static int columns(const Unit& unit);

  // Where the character that begins at `at` ends: after its unit and the marks of no width that
  // follow it.
  static std::size_t character_end(std::string_view text, std::size_t at);
  // The columns the text takes; the longest beginning and the longest end of it, in whole
  // characters, that take at most `width` columns.
  static int columns_of(std::string_view text);
  static std::string_view head(std::string_view text, int width);
  static std::string_view tail(std::string_view text, int width);
};
