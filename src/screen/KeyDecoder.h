#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ScreenKey.h"

// Turns the bytes a terminal sends into whole keys. Bytes may arrive in any pieces: a key cut
// between two reads is kept until its rest comes. Escape sequences are read by their grammar
// (ECMA-48: a CSI's parameters and intermediates up to one final byte, SS3 and one byte, a
// control string up to its terminator), so every sequence is read to its end, known or not, and
// none of its bytes is ever taken for a key of its own; what a whole sequence means is
// SequenceKeys' to say. A sequence the game does not know is one UNKNOWN key; the terminal's
// replies to queries (device attributes, the cursor's position, focus, control strings) are no
// keys at all and give nothing.
//
// A lone ESC cannot be told from the start of a sequence until the input goes quiet: while it
// holds anything (held()), the reader waits QUIET_MILLISECONDS for more bytes, and if none come
// calls flush(), which gives Escape for a lone ESC and drops a cut sequence whole. A paste whose
// end marker never comes is ended by the flushes of a second of quiet, and says so; what is typed
// after that is read as keys again.
//
// Text is read in the locale's encoding: in UTF-8, a byte that cannot stand where it is (0xFF, a
// lead byte cut by another, an overlong form, a surrogate) is left out alone, and the byte that
// cut a character short is read as itself; in any other locale, every byte from 0xA0 up is left
// out. Between keys, what is left out is given as an INVALID key holding the bytes (those in a
// row as one), so that the game can say so; a paste counts the bytes it left out. The 8-bit
// controls (ECMA-48's C1: the single bytes 0x80 to 0x9F in an 8-bit locale, U+0080 to U+009F in
// UTF-8) are read exactly as their 7-bit forms, ESC and a byte, so that a terminal in 8-bit mode
// sends the same keys: 0x9B D is Left as ESC [ D is, and no byte of either is a key of its own.
// Nothing a terminal sends grows memory past a fixed bound.
class KeyDecoder {
 public:
  // The most of a paste that is kept; the rest is read to the paste's end and dropped.
  static constexpr std::size_t PASTE_LIMIT = 4096;
  // The most of a sequence's parameters and intermediates that are kept; a longer sequence is
  // still read to its end, as one UNKNOWN key.
  static constexpr std::size_t SEQUENCE_LIMIT = 32;
  // How long the input must stay quiet before the reader calls flush().
  static constexpr int QUIET_MILLISECONDS = 30;
  // A paste survives pauses in the middle (a slow link): it ends at its end marker, or after a
  // second of quiet, that is this many flushes in a row with no byte between them.
  static constexpr int PASTE_QUIET_MILLISECONDS = 1000;
  static constexpr int PASTE_PATIENCE =
      (PASTE_QUIET_MILLISECONDS + QUIET_MILLISECONDS - 1) / QUIET_MILLISECONDS;

  explicit KeyDecoder(bool utf8_locale) : utf8(utf8_locale) {}

  // Reads the bytes; appends the keys they complete to `keys`.
  void feed(std::string_view bytes, std::vector<ScreenKey>& keys);
  std::vector<ScreenKey> feed(std::string_view bytes) {
    std::vector<ScreenKey> keys;
    feed(bytes, keys);
    return keys;
  }
  // What the decoder holds that the next bytes may complete: nothing, a character begun, or an
  // escape sequence or a paste under way, to which the next byte belongs (it can be no key of its
  // own). The reader waits for more while it holds anything.
  enum class Held { NOTHING, CHARACTER, SEQUENCE };
  Held held() const {
    return state != State::GROUND ? Held::SEQUENCE
           : character.empty()    ? Held::NOTHING
                                  : Held::CHARACTER;
  }
  // The input went quiet: decides what is held (see above).
  void flush(std::vector<ScreenKey>& keys);
  std::vector<ScreenKey> flush() {
    std::vector<ScreenKey> keys;
    flush(keys);
    return keys;
  }

 private:
  enum class State {
    GROUND,          // between keys
    ESCAPE,          // after ESC
    CSI,             // ESC [ and its parameters so far
    SS3,             // ESC O and its parameters so far
    CONTROL_STRING,  // OSC, DCS, SOS, PM or APC, up to BEL or ST
    STRING_ESCAPE,   // an ESC inside a control string: ST, or the start of something new
    LINUX_FUNCTION,  // ESC [ [ : the Linux console's F1 to F5, one letter to come
    MOUSE_X10,       // ESC [ M : three raw bytes to come
    PASTE,           // between the paste's markers
  };

  void read(unsigned char byte, std::vector<ScreenKey>& keys);
  void read_ground(unsigned char byte, std::vector<ScreenKey>& keys);
  void read_beyond_ascii(unsigned char byte, std::vector<ScreenKey>& keys);
  void read_8bit_control(unsigned char byte, std::vector<ScreenKey>& keys);
  void read_no_text(unsigned char byte, std::vector<ScreenKey>& keys);
  // Bytes that are no text, left out between keys: an INVALID key, or more of the one before.
  static void left_out(std::string_view bytes, std::vector<ScreenKey>& keys);
  void read_character(std::string whole, std::vector<ScreenKey>& keys);
  void read_escape(unsigned char byte, std::vector<ScreenKey>& keys);
  void read_sequence(unsigned char byte, std::vector<ScreenKey>& keys);
  void read_paste(unsigned char byte, std::vector<ScreenKey>& keys);
  // What a whole CSI sequence is (SequenceKeys): a key, nothing, or the start of a longer form.
  void finish_csi(char final_byte, std::vector<ScreenKey>& keys);
  void finish_x10_mouse(std::vector<ScreenKey>& keys);
  // `unended` when no end marker came.
  void finish_paste(std::vector<ScreenKey>& keys, bool unended);
  // Starts a sequence's parameters afresh in `state`.
  void begin(State next);

  bool utf8;
  State state = State::GROUND;
  // The parameters and intermediates of the sequence being read, as far as SEQUENCE_LIMIT.
  std::string sequence;
  bool sequence_too_long = false;
  // A UTF-8 character begun, and how many bytes it takes in all.
  std::string character;
  std::size_t character_length = 0;
  // The last key was a CR: a LF right after it ends the same line.
  bool after_cr = false;
  std::string paste;
  // Whether the paste went past PASTE_LIMIT, and lost the rest.
  bool paste_cut = false;
  // The form of the paste's end marker that the last bytes began, and how much of it they matched.
  std::string_view paste_end;
  std::size_t paste_end_matched = 0;
  int quiet_flushes = 0;
};
