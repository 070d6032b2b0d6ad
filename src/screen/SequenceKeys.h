#pragma once

#include <optional>
#include <string_view>

#include "ScreenKey.h"

// What a whole escape sequence means, once the key decoder has read it to its end by its grammar:
// the key of each CSI and SS3 sequence the game knows (arrows with their modifiers, the editing
// keys, the function keys, the keypad, rxvt's and the Linux console's own forms), a mouse report,
// and the terminal's replies to queries, which are no keys. Any other sequence is one UNKNOWN key.
class SequenceKeys {
 public:
  // A CSI sequence is a key, none (a reply, the focus, a mouse report of no use), or the start of
  // a longer form whose bytes follow: an X10 mouse report (three raw bytes), the Linux console's
  // F1 to F5 (one letter) or a paste.
  enum Kind { KEY, NO_KEY, X10_MOUSE, LINUX_FUNCTION, PASTE };
  struct Meaning {
    Kind kind;
    ScreenKey key;
  };
  // `parameters`: the bytes between the introducer and the final byte.
  static Meaning csi(std::string_view parameters, char final_byte);
  static ScreenKey ss3(std::string_view parameters, char final_byte);
  // The X10 mouse report's three bytes; nothing for what the game has no use for.
  static std::optional<ScreenKey> x10_mouse(std::string_view bytes);
  // The letter after ESC [ [ ; nothing for a letter that names no key.
  static std::optional<ScreenKey> linux_function(char letter);
};
