#include "CursesScreen.h"

#include <curses.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ExitStatus.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"
#include "SignalBlock.h"
#include "TemporaryFile.h"

namespace {

constexpr std::array<int, 4> ENDING_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The mouse reports the game asks for: a press of the first button is enough to place the
// cursor, and is reported at once.
constexpr mmask_t CLICKS = BUTTON1_PRESSED | BUTTON1_CLICKED;
// Interrupted reads in a row that are taken for a terminal that is no longer there.
constexpr int INTERRUPTIONS_LIMIT = 100;

// What a signal handler needs to give the terminal back: the modes it had before the game, and
// the bytes that undo what the game asked of it. Filled before `armed` is set and left alone
// while it is, so the handler never reads them half-way.
struct Rescue {
  struct termios modes;
  std::array<char, 512> reset;
  std::size_t reset_length;
  volatile sig_atomic_t armed;
};
Rescue rescue{};
std::array<struct sigaction, ENDING_SIGNALS.size()> previous_actions{};
std::array<bool, ENDING_SIGNALS.size()> handled{};

// Runs in the middle of anything, even of a save, so it only calls what is safe there: unlinkat,
// write, tcsetattr, sigaction and raise. A save leaves a signal that the game handles to the
// game's handler, so this one removes the save's temporary file itself. Raised again under the
// default action, the signal ends the program as soon as this handler returns.
void on_ending_signal(int signal_number) {
  const int saved_errno = errno;
  TemporaryFile::remove_all();
  if (rescue.armed != 0) {
    const ssize_t written = ::write(STDOUT_FILENO, rescue.reset.data(), rescue.reset_length);
    static_cast<void>(written);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.modes);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

// A signal the program ignores (as under nohup) would not have ended it, so it stays ignored.
void install_handlers() {
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : ENDING_SIGNALS) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    sigaction(ENDING_SIGNALS[i], nullptr, &previous_actions[i]);
    const bool ignored = (previous_actions[i].sa_flags & SA_SIGINFO) == 0 &&
                         previous_actions[i].sa_handler == SIG_IGN;
    handled[i] = !ignored;
    if (handled[i]) {
      sigaction(ENDING_SIGNALS[i], &action, nullptr);
    }
  }
}

void restore_handlers() {
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (handled[i]) {
      sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
    }
  }
}

void add_reset(std::string_view bytes) {
  const std::size_t room = rescue.reset.size() - rescue.reset_length;
  if (bytes.size() <= room) {
    std::memcpy(rescue.reset.data() + rescue.reset_length, bytes.data(), bytes.size());
    rescue.reset_length += bytes.size();
  }
}

// The terminal's own bytes for a capability, or nothing when it has none.
void add_capability(const char* name) {
  const char* bytes = tigetstr(name);
  if (bytes != nullptr && bytes != reinterpret_cast<const char*>(-1)) {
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
    add_reset("\x1b[?1000l\x1b[?1002l\x1b[?1006l");
  }
  add_capability("rmkx");
  add_capability("cnorm");
  add_capability("rmcup");
}

void arm_rescue(bool armed) {
  // The fields are written before the flag that lets the handler read them.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  rescue.armed = armed ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

enum Pair : short { HEALTH_PAIR = 1, REVENUE_PAIR, HOMES_PAIR, REFUSAL_PAIR };

// The terminal in curses' hands for as long as this lives; given back on every way out of it.
class Terminal {
 public:
  Terminal() {
    install_handlers();
    if (::tcgetattr(STDIN_FILENO, &rescue.modes) != 0) {
      restore_handlers();
      throw std::runtime_error("cannot read the terminal's modes");
    }
    std::setlocale(LC_CTYPE, "");
    {
      // A signal while curses takes the terminal finds the rescue not yet armed, and would
      // leave the terminal half set up: held off until it is armed.
      const SignalBlock block(ENDING_SIGNALS);
      screen = newterm(nullptr, stdout, stdin);
      if (screen == nullptr) {
        restore_handlers();
        const char* term = std::getenv("TERM");
        throw std::runtime_error("cannot use the terminal" +
                                 (term != nullptr ? " of type '" + std::string(term) + "'"
                                                  : std::string(" (TERM is not set)")));
      }
      set_term(screen);
      cbreak();
      noecho();
      nonl();
      intrflush(stdscr, FALSE);
      keypad(stdscr, TRUE);
      set_escdelay(25);
      mouseinterval(0);
      const bool mouse = mousemask(CLICKS, nullptr) != 0;
      prepare_rescue(mouse);
      arm_rescue(true);
    }
    colour = ScreenLayout::wants_colour(std::getenv("NO_COLOR"), std::getenv("TERM")) &&
             has_colors() && start_color() == OK;
    if (colour) {
      const short background = use_default_colors() == OK ? -1 : COLOR_BLACK;
      init_pair(HEALTH_PAIR, COLOR_GREEN, background);
      init_pair(REVENUE_PAIR, COLOR_YELLOW, background);
      init_pair(HOMES_PAIR, COLOR_CYAN, background);
      init_pair(REFUSAL_PAIR, COLOR_RED, background);
    }
  }

  ~Terminal() {
    const SignalBlock block(ENDING_SIGNALS);
    endwin();
    delscreen(screen);
    // Whatever curses left, the modes are those the game found.
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.modes);
    arm_rescue(false);
    restore_handlers();
  }

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void draw(const ScreenFrame& frame) const {
    for (int row = 0; row < LINES; ++row) {
      move(row, 0);
      if (static_cast<std::size_t>(row) < frame.lines.size()) {
        draw_line(frame.lines[static_cast<std::size_t>(row)],
                  frame.paint[static_cast<std::size_t>(row)]);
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

 private:
  // The line in runs of one paint each.
  void draw_line(const std::string& line, const std::string& paint) const {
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

  attr_t attributes_of(char paint) const {
    switch (paint) {
      case ScreenLayout::PAINT_CURSOR:
        return A_REVERSE;
      case ScreenLayout::PAINT_HEALTH:
        return colour ? COLOR_PAIR(HEALTH_PAIR) | A_BOLD : A_NORMAL;
      case ScreenLayout::PAINT_REVENUE:
        return colour ? COLOR_PAIR(REVENUE_PAIR) | A_BOLD : A_NORMAL;
      case ScreenLayout::PAINT_HOMES:
        return colour ? COLOR_PAIR(HOMES_PAIR) | A_BOLD : A_NORMAL;
      case ScreenLayout::PAINT_REFUSAL:
        return colour ? COLOR_PAIR(REFUSAL_PAIR) | A_BOLD : A_BOLD;
      default:
        return A_NORMAL;
    }
  }

  SCREEN* screen = nullptr;
  bool colour = false;
};

// A character typed, in UTF-8; empty for one that cannot be written so.
std::string utf8_of(wint_t character) {
  std::array<char, MB_LEN_MAX> bytes{};
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes.data(), static_cast<wchar_t>(character), &state);
  return length == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes.data(), length);
}

// The key that a function key of curses stands for; nullopt for one the game does not use.
std::optional<ScreenKey> key_of_function(wint_t code) {
  switch (code) {
    case KEY_UP:
      return ScreenKey::pressed(ScreenKey::UP);
    case KEY_DOWN:
      return ScreenKey::pressed(ScreenKey::DOWN);
    case KEY_LEFT:
      return ScreenKey::pressed(ScreenKey::LEFT);
    case KEY_RIGHT:
      return ScreenKey::pressed(ScreenKey::RIGHT);
    case KEY_PPAGE:
      return ScreenKey::pressed(ScreenKey::PAGE_UP);
    case KEY_NPAGE:
      return ScreenKey::pressed(ScreenKey::PAGE_DOWN);
    case KEY_HOME:
      return ScreenKey::pressed(ScreenKey::HOME);
    case KEY_END:
      return ScreenKey::pressed(ScreenKey::END);
    case KEY_ENTER:
      return ScreenKey::pressed(ScreenKey::ENTER);
    case KEY_BACKSPACE:
      return ScreenKey::pressed(ScreenKey::BACKSPACE);
    default:
      return std::nullopt;
  }
}

std::optional<ScreenKey> key_of_character(wint_t character) {
  switch (character) {
    case 0x1b:
      return ScreenKey::pressed(ScreenKey::ESCAPE);
    case '\r':
    case '\n':
      return ScreenKey::pressed(ScreenKey::ENTER);
    case 0x7f:
    case 0x08:
      return ScreenKey::pressed(ScreenKey::BACKSPACE);
    default:
      if (character < 0x20) {
        return std::nullopt;
      }
      return ScreenKey::typed(utf8_of(character));
  }
}

// Reads keys and draws until the game is over; false when the terminal went away first.
bool play_on(const Terminal& terminal, ScreenGame& game) {
  int interruptions = 0;
  game.resize(LINES, COLS);
  while (!game.is_done()) {
    terminal.draw(ScreenLayout::compose(game));
    wint_t got = 0;
    errno = 0;
    const int kind = get_wch(&got);
    if (kind == ERR) {
      // A signal that the game lives through (the window's size, a resume) interrupts a read;
      // a terminal that is gone fails every read.
      if (errno == EINTR && ++interruptions < INTERRUPTIONS_LIMIT) {
        continue;
      }
      return false;
    }
    interruptions = 0;
    if (kind == KEY_CODE_YES && got == KEY_RESIZE) {
      game.resize(LINES, COLS);
    } else if (kind == KEY_CODE_YES && got == KEY_MOUSE) {
      MEVENT event{};
      if (getmouse(&event) == OK && (event.bstate & CLICKS) != 0) {
        if (const auto cell = ScreenLayout::cell_at(game, event.y, event.x)) {
          game.press(ScreenKey::clicked(*cell));
        }
      }
    } else if (kind == KEY_CODE_YES) {
      if (const auto key = key_of_function(got)) {
        game.press(*key);
      }
    } else if (got == 0x0c) {
      // Ctrl-L: the whole screen again, for a terminal that something else wrote on.
      clearok(curscr, TRUE);
    } else if (const auto key = key_of_character(got)) {
      game.press(*key);
    }
  }
  return true;
}

}  // namespace

int CursesScreen::play(const std::optional<std::string>& city_file, std::ostream& errors) {
  try {
    ScreenGame game(city_file);
    bool terminal_stayed = false;
    {
      const Terminal terminal;
      terminal_stayed = play_on(terminal, game);
    }
    if (!terminal_stayed) {
      errors << "city: the terminal went away; the game ended" << std::endl;
      return ExitStatus::FAILED;
    }
    return ExitStatus::DONE;
  } catch (const std::exception& error) {
    errors << "city: " << error.what() << std::endl;
    return ExitStatus::FAILED;
  }
}
