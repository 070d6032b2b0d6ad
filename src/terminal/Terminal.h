#pragma once

#include <cstddef>
#include <optional>

#include "ScreenFrame.h"

struct screen;

// The terminal in curses' hands for as long as this lives: the game's modes (no echo, keys as
// they are typed, no flow control, so that Ctrl-S is a key like any other), the alternate screen,
// the keypad's keys, marked pastes and mouse reports. It is given back as it was found on every way
// out: the destructor, and a signal that ends the program, since its rescue (the modes found and
// the bytes that undo the rest) is a cleanup of the signal chain. A terminal that the game gave
// back, or that is no longer its own (the game ended in the background), is left as it is.
class Terminal {
 public:
  // Whether the terminal that TERM names can place the cursor, which a full screen needs; asks
  // the terminal nothing and writes nothing to it.
  static bool can_place_cursor();

  // Throws std::runtime_error when curses cannot take the terminal.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether the terminal's characters come in UTF-8, as the locale says.
  bool is_utf8() const { return utf8_; }
  int rows() const;
  int columns() const;
  void draw(const ScreenFrame& frame) const;

  // Whether the terminal's foreground is the game's: a game in the background (stopped and sent
  // on with `bg`, or ended there by `kill %1`) must not touch a terminal that is the shell's.
  bool is_foreground() const;
  // Gives the terminal back as it was found, before the program stops (Ctrl-Z).
  void give_back();
  // Sets the game's modes again and redraws all of the screen: after a stop, whatever the
  // shell or another program did to the terminal meanwhile. Only in the foreground.
  void take_again();
  // Takes the terminal's new size, after a resize.
  void resize();

 private:
  void arm(bool armed);
  // Turns the reports of pastes and of the mouse on or off.
  void ask_for_reports(bool on) const;

  screen* screen_ = nullptr;
  bool colour_ = false;
  bool mouse_ = false;
  bool utf8_ = false;
  bool given_back_ = false;
  std::optional<std::size_t> cleanup_;
};
