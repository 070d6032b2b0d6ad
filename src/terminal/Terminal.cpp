#include "Terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

// term.h names every capability as a macro; these two would take the place of words here.
#undef columns
#undef lines

#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ColourChoice.h"
#include "SignalBlock.h"
#include "SignalChain.h"

namespace {

// What the game asks of the terminal beyond curses, and the bytes that undo it: pastes marked
// as such, so that pasted text is never taken for keys; and, where the terminal has a mouse,
// reports of its buttons and wheel in the form that gives any column (SGR), or in the oldest
// form where the terminal knows no other. The game reads both itself.
constexpr std::string_view PASTES_ON = "\x1b[?2004h";
constexpr std::string_view PASTES_OFF = "\x1b[?2004l";
constexpr std::string_view MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1000l\x1b[?1002l\x1b[?1006l";

void send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written <= 0) {
      if (written < 0 && errno == EINTR) {
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// What a signal needs to give the terminal back: the modes it had before the game, and the
// bytes that undo what the game asked of it. Filled before `armed` is set and left alone while
// it is, so the cleanup never reads them half-way.
struct Rescue {
  struct termios modes;
  std::array<char, 512> reset;
  std::size_t reset_length;
  volatile sig_atomic_t armed;
};
Rescue rescue{};

// A cleanup of the signal chain: it runs in the middle of anything, so it only calls what is
// safe there (tcgetpgrp, getpgrp, write, tcsetattr). A game in the background has given the
// terminal back already, and would only be stopped by touching it.
void rescue_terminal(void*) {
  if (rescue.armed == 0 || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
    return;
  }
  const ssize_t written = ::write(STDOUT_FILENO, rescue.reset.data(), rescue.reset_length);
  static_cast<void>(written);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.modes);
}

void add_reset(std::string_view bytes) {
  const std::size_t room = rescue.reset.size() - rescue.reset_length;
  if (bytes.size() <= room) {
    std::memcpy(rescue.reset.data() + rescue.reset_length, bytes.data(), bytes.size());
    rescue.reset_length += bytes.size();
  }
}

bool has_capability(const char* bytes) {
  return bytes != nullptr && bytes != reinterpret_cast<const char*>(-1);
}

// The terminal's own bytes for a capability, or nothing when it has none.
void add_capability(const char* name) {
  const char* bytes = tigetstr(name);
  if (has_capability(bytes)) {
    add_reset(bytes);
  }
}

// The bytes that undo what curses asks of the terminal, as endwin would send them: attributes
// off, mouse reports off, the keypad back to normal, the cursor shown, the main screen back.
// A CAN first ends any sequence that a signal cut short.
void prepare_rescue(bool mouse) {
  rescue.reset_length = 0;
  add_reset("\x18");
  add_capability("sgr0");
  if (mouse) {
    add_reset(MOUSE_OFF);
  }
  add_reset(PASTES_OFF);
  add_capability("rmkx");
  add_capability("cnorm");
  add_capability("rmcup");
}

// Ctrl-S and Ctrl-Q reach the game as keys instead of freezing the screen. The modes are then
// curses' own, set again after every stop.
void no_flow_control() {
  struct termios modes {};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  }
  def_prog_mode();
}

enum Pair : short { HEALTH_PAIR = 1, REVENUE_PAIR, HOMES_PAIR, REFUSAL_PAIR };

}  // namespace

bool Terminal::can_place_cursor() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    return false;
  }
  const bool can = has_capability(tigetstr("cup")) && tigetflag("hc") <= 0;
  del_curterm(cur_term);
  return can;
}

Terminal::Terminal() {
  if (::tcgetattr(STDIN_FILENO, &rescue.modes) != 0) {
    throw std::runtime_error("cannot read the terminal's modes");
  }
  std::setlocale(LC_CTYPE, "");
  {
    // A signal while curses takes the terminal finds no rescue yet, and would leave the terminal
    // half set up: held off until the rescue is armed.
    const SignalBlock block(SignalChain::ending_set());
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      const char* term = std::getenv("TERM");
      throw std::runtime_error("cannot use the terminal" +
                               (term != nullptr ? " of type '" + std::string(term) + "'"
                                                : std::string(" (TERM is not set)")));
    }
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keypad in its application mode, where it tells its keys from the main ones. The game
    // reads the terminal itself, so curses never waits on it for the rest of a key.
    keypad(stdscr, TRUE);
    typeahead(-1);
    no_flow_control();
    mouse_ = has_capability(tigetstr("kmous"));
    utf8_ = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    prepare_rescue(mouse_);
    cleanup_ = SignalChain::add_cleanup(&rescue_terminal, nullptr);
    arm(true);
    refresh();
    ask_for_reports(true);
  }
  colour_ = ColourChoice::wanted() && has_colors() && start_color() == OK;
  if (colour_) {
    const short background = use_default_colors() == OK ? -1 : COLOR_BLACK;
    // The terminal's own colours, told apart without red and green, which the commonest colour
    // blindness confuses: yellow stands apart from the two bluish ones, and cyan is much lighter
    // than magenta. The letters stay the first cue.
    init_pair(HEALTH_PAIR, COLOR_CYAN, background);
    init_pair(REVENUE_PAIR, COLOR_YELLOW, background);
    init_pair(HOMES_PAIR, COLOR_MAGENTA, background);
    init_pair(REFUSAL_PAIR, COLOR_RED, background);
  }
}

Terminal::~Terminal() {
  const SignalBlock block(SignalChain::ending_set());
  static constexpr std::array<int, 1> BACKGROUND_OUTPUT{SIGTTOU};
  const SignalBlock from_background(BACKGROUND_OUTPUT);
  const bool restore = !given_back_ && is_foreground();
  if (restore) {
    ask_for_reports(false);
    endwin();
  }
  delscreen(screen_);
  if (restore) {
    // Whatever curses left, the modes are those the game found.
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.modes);
  }
  arm(false);
  if (cleanup_) {
    SignalChain::remove_cleanup(*cleanup_);
  }
}

void Terminal::arm(bool armed) {
  // The fields are written before the flag that lets the cleanup read them.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  rescue.armed = armed ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

int Terminal::rows() const {
  return LINES;
}

int Terminal::columns() const {
  return COLS;
}

// Ctrl-Z stops the whole job at once, and the shell may have taken the terminal back before the
// game comes here: with SIGTTOU held off, the game may still set the terminal's modes, instead
// of being stopped for it and then stopping again after `fg`.
void Terminal::give_back() {
  const SignalBlock block(SignalChain::ending_set());
  static constexpr std::array<int, 1> BACKGROUND_OUTPUT{SIGTTOU};
  const SignalBlock from_background(BACKGROUND_OUTPUT);
  arm(false);
  ask_for_reports(false);
  endwin();
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.modes);
  given_back_ = true;
}

// A terminal whose foreground cannot be read (one gone away) counts as the game's: what fails
// then is seen where the game reads it.
bool Terminal::is_foreground() const {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == ::getpgrp();
}

// After SIGSTOP curses still believes it has the terminal, while the shell has set its own
// modes meanwhile: the terminal is given back first in any case, so that the next refresh sets
// all of the game's modes again, as after Ctrl-Z.
void Terminal::take_again() {
  const SignalBlock block(SignalChain::ending_set());
  if (isendwin() == FALSE) {
    endwin();
  }
  clearok(curscr, TRUE);
  refresh();
  ask_for_reports(true);
  given_back_ = false;
  arm(true);
}

void Terminal::ask_for_reports(bool on) const {
  send(on ? PASTES_ON : PASTES_OFF);
  if (mouse_) {
    send(on ? MOUSE_ON : MOUSE_OFF);
  }
}

void Terminal::resize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
  }
}

namespace {

// The line in runs of one paint each.
void draw_line(const std::string& line, const std::string& paint, bool colour) {
  const auto attributes_of = [colour](char kind) -> attr_t {
    switch (kind) {
      case ScreenFrame::PAINT_CURSOR:
        return A_REVERSE;
      case ScreenFrame::PAINT_HEALTH:
        return colour ? COLOR_PAIR(HEALTH_PAIR) | A_BOLD : A_NORMAL;
      case ScreenFrame::PAINT_REVENUE:
        return colour ? COLOR_PAIR(REVENUE_PAIR) | A_BOLD : A_NORMAL;
      case ScreenFrame::PAINT_HOMES:
        return colour ? COLOR_PAIR(HOMES_PAIR) | A_BOLD : A_NORMAL;
      case ScreenFrame::PAINT_REFUSAL:
        return colour ? COLOR_PAIR(REFUSAL_PAIR) | A_BOLD : A_BOLD;
      default:
        return A_NORMAL;
    }
  };
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = start + 1;
    while (end < line.size() && paint[end] == paint[start]) {
      ++end;
    }
    attrset(attributes_of(paint[start]));
    addnstr(line.data() + start, static_cast<int>(end - start));
    start = end;
  }
}

}  // namespace

void Terminal::draw(const ScreenFrame& frame) const {
  for (int row = 0; row < LINES; ++row) {
    move(row, 0);
    if (static_cast<std::size_t>(row) < frame.lines.size()) {
      draw_line(frame.lines[static_cast<std::size_t>(row)],
                frame.paint[static_cast<std::size_t>(row)], colour_);
    }
    attrset(A_NORMAL);
    clrtoeol();
  }
  if (frame.caret_row >= 0) {
    curs_set(1);
    move(frame.caret_row, frame.caret_column);
  } else {
    curs_set(0);
  }
  refresh();
}
