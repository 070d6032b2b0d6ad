#include "KeyDecoder.h"

#include <algorithm>
#include <optional>

#include "SequenceKeys.h"
#include "Utf8Text.h"

namespace {

constexpr unsigned char ESC = 0x1b;
constexpr unsigned char BEL = 0x07;
// Cancel and Substitute end any sequence unfinished.
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1a;
constexpr std::string_view PASTE_END = "\x1b[201~";
// The same marker with its CSI as one 8-bit control: the byte 0x9B in an 8-bit locale, U+009B
// in UTF-8. Each form holds its first byte nowhere else.
constexpr std::string_view PASTE_END_8BIT =
    "\x9b"
    "201~";
constexpr std::string_view PASTE_END_UTF8 =
    "\xc2\x9b"
    "201~";
// The 8-bit controls, C1: each stands for ESC and the byte 0x40 below it (0x9B for ESC [).
constexpr unsigned char C1_FIRST = 0x80;
constexpr unsigned char C1_LAST = 0x9f;
constexpr unsigned char C1_TO_7BIT = 0x40;

using Key = ScreenKey;

bool is_parameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3f;
}
bool is_intermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2f;
}
bool is_final(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}

// The text with every byte dropped that is not part of a whole character of the locale.
std::string valid_text(std::string_view text, bool utf8) {
  std::string valid;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Text::Unit unit = Utf8Text::decode(text, at);
    if (unit.code < 0x80 || (utf8 && unit.valid)) {
      valid.append(text.substr(at, unit.length));
    }
    at += unit.length;
  }
  return valid;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<ScreenKey>& keys) {
  if (!bytes.empty()) {
    quiet_flushes = 0;
  }
  for (const char byte : bytes) {
    read(static_cast<unsigned char>(byte), keys);
  }
}

void KeyDecoder::flush(std::vector<ScreenKey>& keys) {
  after_cr = false;
  // A character cut short is left out; the input after it starts afresh.
  if (state == State::GROUND && !character.empty()) {
    left_out(character, keys);
  }
  character.clear();
  switch (state) {
    case State::GROUND:
      return;
    case State::ESCAPE:
      keys.push_back(Key::pressed(Key::ESCAPE));
      break;
    case State::PASTE:
      if (++quiet_flushes < PASTE_PATIENCE) {
        return;
      }
      // The end marker was lost: what came is still a paste, never keys.
      finish_paste(keys, true);
      break;
    default:
      keys.push_back(Key::pressed(Key::UNKNOWN));
      break;
  }
  state = State::GROUND;
}

void KeyDecoder::begin(State next) {
  state = next;
  sequence.clear();
  sequence_too_long = false;
}

void KeyDecoder::read(unsigned char byte, std::vector<ScreenKey>& keys) {
  // A paste and an X10 mouse report take their bytes as they come.
  if (state == State::PASTE) {
    return read_paste(byte, keys);
  }
  if (state != State::MOUSE_X10 && (byte >= 0x80 || !character.empty())) {
    return read_beyond_ascii(byte, keys);
  }
  switch (state) {
    case State::GROUND:
      return read_ground(byte, keys);
    case State::ESCAPE:
      return read_escape(byte, keys);
    default:
      return read_sequence(byte, keys);
  }
}

void KeyDecoder::read_ground(unsigned char byte, std::vector<ScreenKey>& keys) {
  const bool lf_after_cr = after_cr && byte == '\n';
  after_cr = byte == '\r';
  if (lf_after_cr) {
    return;  // CR LF is one line's end, as a program or a paste without markers writes it
  }
  switch (byte) {
    case ESC:
      return begin(State::ESCAPE);
    case '\r':
    case '\n':
      return keys.push_back(Key::pressed(Key::ENTER));
    case 0x7f:
    case 0x08:
      // Terminals differ in what Backspace sends; Ctrl-H is the other one.
      return keys.push_back(Key::pressed(Key::BACKSPACE));
    case '\t':
      return keys.push_back(Key::pressed(Key::TAB));
    case 0x03:
      return keys.push_back(Key::pressed(Key::INTERRUPT));
    case 0x11:
    case 0x13:
      // Ctrl-Q and Ctrl-S are flow control, for the terminal: never a key of the game.
      return;
    default:
      break;
  }
  if (byte >= 0x01 && byte <= 0x1a) {
    return keys.push_back(Key::control(static_cast<char>('a' + byte - 1)));
  }
  if (byte >= 0x20) {
    return keys.push_back(Key::typed(std::string(1, static_cast<char>(byte))));
  }
  // NUL and the controls past Ctrl-Z are dropped.
}

// In an 8-bit locale a byte from 0x80 to 0x9F is a control, and no byte from 0xA0 up is text:
// the game's locales of single bytes are all ASCII. In UTF-8 the bytes make characters, and
// U+0080 to U+009F are the same controls. No sequence holds such a byte: one under way is broken
// off first, and the byte read after it.
void KeyDecoder::read_beyond_ascii(unsigned char byte, std::vector<ScreenKey>& keys) {
  const bool in_sequence =
      state == State::CSI || state == State::SS3 || state == State::LINUX_FUNCTION;
  if (character.empty() && in_sequence) {
    keys.push_back(Key::pressed(Key::UNKNOWN));
    state = State::GROUND;
  }
  if (!utf8) {
    return byte <= C1_LAST ? read_8bit_control(byte, keys) : read_no_text(byte, keys);
  }
  if (character.empty()) {
    character_length = Utf8Text::sequence_length(byte);
    if (character_length == 0) {
      return read_no_text(byte, keys);
    }
    character += static_cast<char>(byte);
    return;
  }
  if (!Utf8Text::continues(character, byte)) {
    // The character is cut short: it is left out alone, and the byte that cut it is read where
    // the decoder stands.
    if (state == State::GROUND) {
      left_out(character, keys);
    }
    character.clear();
    return read(byte, keys);
  }
  character += static_cast<char>(byte);
  if (character.size() < character_length) {
    return;
  }
  std::string whole = std::move(character);
  character.clear();
  const auto second = static_cast<unsigned char>(whole[1]);
  if (whole.size() == 2 && static_cast<unsigned char>(whole[0]) == 0xc2 && second <= C1_LAST) {
    return read_8bit_control(second, keys);
  }
  read_character(std::move(whole), keys);
}

// Exactly as its 7-bit form, ESC and the byte 0x40 below, in whatever state: 0x9B starts a CSI
// as ESC [ does, 0x9C ends a control string as ESC \ does, and so on.
void KeyDecoder::read_8bit_control(unsigned char byte, std::vector<ScreenKey>& keys) {
  static_assert(C1_FIRST - C1_TO_7BIT == 0x40 && C1_LAST - C1_TO_7BIT == 0x5f);
  read(ESC, keys);
  read(static_cast<unsigned char>(byte - C1_TO_7BIT), keys);
}

// A byte that is no text in the locale and no control: left out alone between keys, and in a
// control string, which holds anything; after ESC, Alt and a key the game does not know.
void KeyDecoder::read_no_text(unsigned char byte, std::vector<ScreenKey>& keys) {
  if (state == State::GROUND) {
    return left_out(std::string_view(reinterpret_cast<const char*>(&byte), 1), keys);
  }
  if (state == State::CONTROL_STRING) {
    return;
  }
  keys.push_back(Key::pressed(Key::UNKNOWN));
  state = State::GROUND;
}

void KeyDecoder::left_out(std::string_view bytes, std::vector<ScreenKey>& keys) {
  // A few bytes are enough to name what was left out: a run of them stays bounded.
  constexpr std::size_t NAMED = 16;
  if (!keys.empty() && keys.back().code == Key::INVALID) {
    std::string& run = keys.back().text;
    run.append(bytes.substr(0, NAMED - std::min(run.size(), NAMED)));
    return;
  }
  keys.push_back(Key::invalid(std::string(bytes.substr(0, NAMED))));
}

// A whole character of several bytes: typed between keys, part of a control string; after ESC,
// Alt and a key (in a control string, ESC and a character end the string as well).
void KeyDecoder::read_character(std::string whole, std::vector<ScreenKey>& keys) {
  switch (state) {
    case State::GROUND:
      after_cr = false;
      return keys.push_back(Key::typed(std::move(whole)));
    case State::CONTROL_STRING:
      return;
    default:
      keys.push_back(Key::pressed(Key::UNKNOWN));
      state = State::GROUND;
      return;
  }
}

void KeyDecoder::read_escape(unsigned char byte, std::vector<ScreenKey>& keys) {
  switch (byte) {
    case '[':
      return begin(State::CSI);
    case 'O':
      return begin(State::SS3);
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return begin(State::CONTROL_STRING);
    case CAN:
    case SUB:
      state = State::GROUND;
      return;
    case ESC:
      // Escape pressed twice: the first is a key of its own.
      keys.push_back(Key::pressed(Key::ESCAPE));
      return begin(State::ESCAPE);
    default:
      break;
  }
  state = State::GROUND;
  if (byte < 0x20) {
    // ESC and a control: Escape, then the control, as a terminal's Alt sends neither.
    keys.push_back(Key::pressed(Key::ESCAPE));
    return read_ground(byte, keys);
  }
  // Alt and a key.
  keys.push_back(Key::pressed(Key::UNKNOWN));
}

void KeyDecoder::read_sequence(unsigned char byte, std::vector<ScreenKey>& keys) {
  if (state == State::MOUSE_X10) {
    // Three raw bytes, whatever they are: each a value plus 32, up to 0xFF.
    sequence += static_cast<char>(byte);
    if (sequence.size() == 3) {
      finish_x10_mouse(keys);
    }
    return;
  }
  if (state == State::CONTROL_STRING || state == State::STRING_ESCAPE) {
    const bool after_escape = state == State::STRING_ESCAPE;
    state = State::CONTROL_STRING;
    if (byte == BEL || (after_escape && byte == '\\')) {
      state = State::GROUND;  // a reply to a query: no key
    } else if (byte == CAN || byte == SUB) {
      state = State::GROUND;
    } else if (after_escape) {
      // An ESC that is not a terminator ends the string and starts something new.
      begin(State::ESCAPE);
      read_escape(byte, keys);
    } else if (byte == ESC) {
      state = State::STRING_ESCAPE;
    }
    return;
  }
  if (byte == CAN || byte == SUB) {
    state = State::GROUND;
    return;
  }
  if (byte == ESC) {
    // A sequence cut by the start of another: it goes whole.
    keys.push_back(Key::pressed(Key::UNKNOWN));
    return begin(State::ESCAPE);
  }
  if (byte < 0x20 || byte == 0x7f) {
    return;  // a control inside a sequence is no key of its own
  }
  if (state == State::LINUX_FUNCTION) {
    state = State::GROUND;
    return keys.push_back(
        SequenceKeys::linux_function(static_cast<char>(byte)).value_or(Key::pressed(Key::UNKNOWN)));
  }
  const bool rxvt_modified =
      state == State::CSI && byte == '$' && !sequence.empty() &&
      std::all_of(sequence.begin(), sequence.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (is_final(byte) || rxvt_modified) {
    const State read_so_far = state;
    state = State::GROUND;
    if (sequence_too_long) {
      return keys.push_back(Key::pressed(Key::UNKNOWN));
    }
    if (read_so_far == State::SS3) {
      return keys.push_back(SequenceKeys::ss3(sequence, static_cast<char>(byte)));
    }
    return finish_csi(static_cast<char>(byte), keys);
  }
  if (is_parameter(byte) || is_intermediate(byte)) {
    if (sequence.size() < SEQUENCE_LIMIT) {
      sequence += static_cast<char>(byte);
    } else {
      sequence_too_long = true;
    }
  }
}

void KeyDecoder::finish_csi(char final_byte, std::vector<ScreenKey>& keys) {
  SequenceKeys::Meaning meaning = SequenceKeys::csi(sequence, final_byte);
  switch (meaning.kind) {
    case SequenceKeys::KEY:
      return keys.push_back(std::move(meaning.key));
    case SequenceKeys::NO_KEY:
      return;
    case SequenceKeys::X10_MOUSE:
      return begin(State::MOUSE_X10);
    case SequenceKeys::LINUX_FUNCTION:
      return begin(State::LINUX_FUNCTION);
    case SequenceKeys::PASTE:
      paste.clear();
      paste_cut = false;
      paste_end_matched = 0;
      state = State::PASTE;
      return;
  }
}

void KeyDecoder::finish_x10_mouse(std::vector<ScreenKey>& keys) {
  state = State::GROUND;
  if (std::optional<ScreenKey> key = SequenceKeys::x10_mouse(sequence)) {
    keys.push_back(std::move(*key));
  }
}

void KeyDecoder::read_paste(unsigned char byte, std::vector<ScreenKey>& keys) {
  // Each form of the end marker holds its first byte nowhere else, so a mismatch restarts the
  // match at this byte: the bytes matched so far were text after all.
  if (paste_end_matched > 0 && static_cast<char>(byte) == paste_end[paste_end_matched]) {
    if (++paste_end_matched == paste_end.size()) {
      return finish_paste(keys, false);
    }
    return;
  }
  const auto keep = [this](std::string_view text) {
    const std::size_t room = PASTE_LIMIT - std::min(paste.size(), PASTE_LIMIT);
    paste_cut = paste_cut || text.size() > room;
    paste.append(text.substr(0, room));
  };
  keep(paste_end.substr(0, paste_end_matched));
  paste_end_matched = 0;
  for (const std::string_view marker : {PASTE_END, utf8 ? PASTE_END_UTF8 : PASTE_END_8BIT}) {
    if (static_cast<char>(byte) == marker.front()) {
      paste_end = marker;
      paste_end_matched = 1;
      return;
    }
  }
  keep(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void KeyDecoder::finish_paste(std::vector<ScreenKey>& keys, bool unended) {
  state = State::GROUND;
  paste_end_matched = 0;
  std::string text = valid_text(paste, utf8);
  const Key::Paste lost{paste.size() - text.size(), paste_cut, unended};
  keys.push_back(Key::pasted(std::move(text), lost));
  paste.clear();
  paste_cut = false;
  paste.shrink_to_fit();
}
