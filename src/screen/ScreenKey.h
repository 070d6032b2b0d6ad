#pragma once

#include <cstddef>
#include <string>
#include <utility>

// A key as the full-screen game understands it, whatever the terminal sent: one whole key, never
// a piece of one. Keys the terminal sends as several bytes arrive here whole or not at all.
struct ScreenKey {
  enum Code {
    TEXT,  // a character the player typed, in `text`
    UP,
    DOWN,
    LEFT,
    RIGHT,
    // An arrow with Shift or Ctrl: ten cells at a time.
    UP_FAR,
    DOWN_FAR,
    LEFT_FAR,
    RIGHT_FAR,
    // The keypad's corners in its application mode: 7 9 1 3.
    UP_LEFT,
    UP_RIGHT,
    DOWN_LEFT,
    DOWN_RIGHT,
    // A key of the keypad that the terminal tells apart from the main keys: its character in
    // `text` (a digit, '.', ',', '+', '-', '*', '/', '=', or "\r" for its Enter).
    KEYPAD,
    PAGE_UP,
    PAGE_DOWN,
    HOME,
    END,
    INSERT,
    DELETE,
    FUNCTION,  // F1 to F12, numbered in `number`
    ENTER,
    ESCAPE,
    BACKSPACE,
    TAB,
    CONTROL,    // a letter with Ctrl, in lower case in `text`
    INTERRUPT,  // Ctrl-C
    PASTE,      // text the terminal pasted, in `text`, and what it lost on the way in `paste`
    INVALID,    // bytes that are no text in the locale, in `text`, left out of what was typed
    MOUSE,      // a button, or the wheel, at the terminal's `mouse.row` and `mouse.column`
    UNKNOWN,    // a whole key or sequence that the game does not know
  };

  enum class Button { LEFT, MIDDLE, RIGHT, ANY, WHEEL_UP, WHEEL_DOWN };

  // Where the mouse acted, counted from 0 at the terminal's top left. A release in the oldest
  // report form does not say which button went up: ANY.
  struct Mouse {
    Button button = Button::LEFT;
    bool pressed = true;
    int row = 0;
    int column = 0;
    bool operator==(const Mouse&) const = default;
  };

  // What a paste lost on the way, so that the game can say so: bytes that are no text in the
  // locale, left out; its end, past the most a paste keeps; and its end marker, when it never
  // came and the paste was taken as ended after a second of quiet.
  struct Paste {
    std::size_t no_text = 0;
    bool cut = false;
    bool unended = false;
    bool operator==(const Paste&) const = default;
  };

  Code code = UNKNOWN;
  // TEXT: one character, in UTF-8; KEYPAD: its character; CONTROL: its letter; PASTE: the text
  // that was kept; INVALID: the bytes.
  std::string text;
  int number = 0;
  Mouse mouse;
  Paste paste;

  bool operator==(const ScreenKey&) const = default;

  static ScreenKey pressed(Code code) { return {code, {}, 0, {}, {}}; }
  static ScreenKey typed(std::string character) { return {TEXT, std::move(character), 0, {}, {}}; }
  static ScreenKey keypad(char character) { return {KEYPAD, std::string(1, character), 0, {}, {}}; }
  static ScreenKey function(int number) { return {FUNCTION, {}, number, {}, {}}; }
  static ScreenKey control(char letter) { return {CONTROL, std::string(1, letter), 0, {}, {}}; }
  static ScreenKey pasted(std::string text) { return {PASTE, std::move(text), 0, {}, {}}; }
  static ScreenKey pasted(std::string text, Paste lost) {
    return {PASTE, std::move(text), 0, {}, lost};
  }
  static ScreenKey invalid(std::string bytes) { return {INVALID, std::move(bytes), 0, {}, {}}; }
  static ScreenKey mouse_at(Button button, bool pressed, int row, int column) {
    return {MOUSE, {}, 0, {button, pressed, row, column}, {}};
  }
};
