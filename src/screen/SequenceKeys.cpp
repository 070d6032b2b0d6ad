#include "SequenceKeys.h"

#include <algorithm>
#include <vector>

namespace {

using Key = ScreenKey;

bool is_intermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2f;
}

// A sequence's parameters: an optional private marker ('<' '=' '>' '?') first, then numbers
// separated by ';'. A parameter left out reads as 0.
struct Parameters {
  char marker = '\0';
  std::vector<int> numbers;
  bool plain = true;  // nothing but digits and ';'

  explicit Parameters(std::string_view text) {
    if (!text.empty() && text.front() >= '<' && text.front() <= '?') {
      marker = text.front();
      text.remove_prefix(1);
    }
    if (text.empty()) {
      return;
    }
    numbers.push_back(0);
    for (const char c : text) {
      if (c == ';') {
        numbers.push_back(0);
      } else if (c >= '0' && c <= '9') {
        numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
      } else {
        plain = false;
      }
    }
  }

  int at(std::size_t index, int absent) const {
    return index < numbers.size() && numbers[index] != 0 ? numbers[index] : absent;
  }
};

// The modifiers the game takes for "ten cells": Shift, Ctrl or both, and nothing else. A
// modifier parameter m stands for the bits m - 1: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
bool moves_far(int modifier) {
  const int bits = modifier - 1;
  return bits > 0 && (bits & ~(1 | 4)) == 0;
}

std::optional<Key::Code> arrow_of(char final_byte) {
  switch (final_byte) {
    case 'A':
      return Key::UP;
    case 'B':
      return Key::DOWN;
    case 'C':
      return Key::RIGHT;
    case 'D':
      return Key::LEFT;
    default:
      return std::nullopt;
  }
}

Key::Code far_arrow(Key::Code arrow) {
  switch (arrow) {
    case Key::UP:
      return Key::UP_FAR;
    case Key::DOWN:
      return Key::DOWN_FAR;
    case Key::RIGHT:
      return Key::RIGHT_FAR;
    default:
      return Key::LEFT_FAR;
  }
}

// An arrow with its modifier parameter (1 for none).
Key arrow_key(Key::Code arrow, int modifier) {
  if (modifier == 1) {
    return Key::pressed(arrow);
  }
  return Key::pressed(moves_far(modifier) ? far_arrow(arrow) : Key::UNKNOWN);
}

// The keys of the "ESC [ n ~" form; rxvt sends the same numbers ending in $ ^ @ when modified.
std::optional<Key> tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return Key::pressed(Key::HOME);
    case 2:
      return Key::pressed(Key::INSERT);
    case 3:
      return Key::pressed(Key::DELETE);
    case 4:
    case 8:
      return Key::pressed(Key::END);
    case 5:
      return Key::pressed(Key::PAGE_UP);
    case 6:
      return Key::pressed(Key::PAGE_DOWN);
    default:
      break;
  }
  // F1 to F12 skip 16 and 22, as the first terminals' keyboards did.
  if (number >= 11 && number <= 15) {
    return Key::function(number - 10);
  }
  if (number >= 17 && number <= 21) {
    return Key::function(number - 11);
  }
  if (number == 23 || number == 24) {
    return Key::function(number - 12);
  }
  return std::nullopt;
}

// A mouse report's button code (the same in both forms, without the X10 form's 32) and place;
// nothing for motion and for buttons the game has no use for.
std::optional<Key> mouse_key(int code, bool pressed, int row, int column) {
  if ((code & 32) != 0 || row < 0 || column < 0) {
    return std::nullopt;
  }
  Key::Button button = Key::Button::ANY;
  if ((code & 64) != 0) {
    switch (code & 3) {
      case 0:
        button = Key::Button::WHEEL_UP;
        break;
      case 1:
        button = Key::Button::WHEEL_DOWN;
        break;
      default:
        return std::nullopt;  // the wheel tilted sideways
    }
  } else if ((code & 128) != 0) {
    return std::nullopt;  // the extra buttons
  } else {
    switch (code & 3) {
      case 0:
        button = Key::Button::LEFT;
        break;
      case 1:
        button = Key::Button::MIDDLE;
        break;
      case 2:
        button = Key::Button::RIGHT;
        break;
      default:
        pressed = false;  // the X10 form's release, of whichever button
        break;
    }
  }
  return Key::mouse_at(button, pressed, row, column);
}

SequenceKeys::Meaning key(ScreenKey pressed) {
  return {SequenceKeys::KEY, std::move(pressed)};
}

SequenceKeys::Meaning nothing() {
  return {SequenceKeys::NO_KEY, {}};
}

SequenceKeys::Meaning of(std::optional<ScreenKey> found) {
  return found ? key(std::move(*found)) : nothing();
}

}  // namespace

SequenceKeys::Meaning SequenceKeys::csi(std::string_view sequence, char final_byte) {
  const Parameters parameters(sequence);
  const bool has_intermediate = std::any_of(sequence.begin(), sequence.end(), [](char c) {
    return is_intermediate(static_cast<unsigned char>(c));
  });
  if (parameters.marker == '<' && (final_byte == 'M' || final_byte == 'm') &&
      parameters.numbers.size() == 3 && parameters.plain) {
    // The SGR mouse form: button; column; row, counted from 1; M a press, m a release.
    return of(mouse_key(parameters.numbers[0], final_byte == 'M', parameters.numbers[2] - 1,
                        parameters.numbers[1] - 1));
  }
  if (parameters.marker != '\0' || has_intermediate || !parameters.plain) {
    return nothing();  // the terminal's replies to queries, in their private forms: no key
  }
  if (sequence.empty()) {
    switch (final_byte) {
      case 'M':
        return {X10_MOUSE, {}};
      case '[':
        return {LINUX_FUNCTION, {}};
      case 'I':
      case 'O':
        return nothing();  // the terminal gained or lost the focus
      default:
        break;
    }
  }
  const int first = parameters.at(0, 1);
  const int modifier = parameters.at(1, 1);
  const bool unmodified = parameters.numbers.size() <= 1 || modifier == 1;
  if (const auto arrow = arrow_of(final_byte)) {
    return key(first == 1 && parameters.numbers.size() <= 2 ? arrow_key(*arrow, modifier)
                                                            : Key::pressed(Key::UNKNOWN));
  }
  switch (final_byte) {
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's arrows with Shift; a device's attributes otherwise.
      if (sequence.empty()) {
        return key(Key::pressed(far_arrow(*arrow_of(static_cast<char>(final_byte - 'a' + 'A')))));
      }
      if (final_byte == 'c') {
        return nothing();
      }
      break;
    case 'H':
    case 'F':
      if (first == 1 && unmodified) {
        return key(Key::pressed(final_byte == 'H' ? Key::HOME : Key::END));
      }
      break;
    case 'E':
    case 'G':
      // The keypad's 5, on terminals that send it whatever mode the keypad is in.
      if (sequence.empty()) {
        return key(Key::keypad('5'));
      }
      break;
    case 'R':
      // F3 with modifiers looks like a report of the cursor on the first row; any other is one.
      if (first != 1 || parameters.numbers.size() != 2) {
        return nothing();
      }
      break;
    case 'n':
    case 't':
      return nothing();  // replies about the terminal and its window
    case '~':
    case '$':
    case '^':
    case '@':
      if (final_byte == '~' && first == 200) {
        return {PASTE, {}};
      }
      if (final_byte == '~' && first == 201) {
        return nothing();  // the end of a paste whose start was lost
      }
      if (const auto tilde = tilde_key(first);
          tilde && final_byte == '~' && unmodified && parameters.numbers.size() <= 2) {
        return key(*tilde);
      }
      break;
    default:
      break;
  }
  return key(Key::pressed(Key::UNKNOWN));
}

ScreenKey SequenceKeys::ss3(std::string_view sequence, char final_byte) {
  const Parameters parameters(sequence);
  const int modifier = parameters.at(0, 1);
  if (parameters.marker != '\0' || !parameters.plain || parameters.numbers.size() > 1) {
    return Key::pressed(Key::UNKNOWN);
  }
  if (const auto arrow = arrow_of(final_byte)) {
    return arrow_key(*arrow, modifier);
  }
  if (modifier != 1) {
    return Key::pressed(Key::UNKNOWN);
  }
  if (final_byte >= 'p' && final_byte <= 'y') {
    return Key::keypad(static_cast<char>('0' + final_byte - 'p'));
  }
  if (final_byte >= 'a' && final_byte <= 'd') {
    // rxvt's arrows with Ctrl.
    return Key::pressed(far_arrow(*arrow_of(static_cast<char>(final_byte - 'a' + 'A'))));
  }
  switch (final_byte) {
    case 'H':
      return Key::pressed(Key::HOME);
    case 'F':
      return Key::pressed(Key::END);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key::function(final_byte - 'P' + 1);
    case 'E':
      return Key::keypad('5');
    case 'M':
      return Key::keypad('\r');
    case 'n':
      return Key::keypad('.');
    case 'l':
      return Key::keypad(',');
    case 'k':
      return Key::keypad('+');
    case 'm':
      return Key::keypad('-');
    case 'j':
      return Key::keypad('*');
    case 'o':
      return Key::keypad('/');
    case 'X':
      return Key::keypad('=');
    default:
      return Key::pressed(Key::UNKNOWN);
  }
}

std::optional<ScreenKey> SequenceKeys::x10_mouse(std::string_view bytes) {
  const auto value = [bytes](std::size_t index) {
    return static_cast<int>(static_cast<unsigned char>(bytes[index])) - 32;
  };
  // The place is counted from 1.
  return mouse_key(value(0), true, value(2) - 1, value(1) - 1);
}

std::optional<ScreenKey> SequenceKeys::linux_function(char letter) {
  if (letter >= 'A' && letter <= 'E') {
    return Key::function(letter - 'A' + 1);
  }
  return std::nullopt;
}
