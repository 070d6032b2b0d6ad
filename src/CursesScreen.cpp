#include "CursesScreen.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "EmergencySave.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"
#include "ScreenMode.h"
#include "SignalChain.h"
#include "Terminal.h"

namespace {

// The signals the play loop takes as events, to act on outside any handler: the terminal's
// job control and resizes, and those that end the game once the terminal is given back.
constexpr std::array<int, 7> EVENT_SIGNALS{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                           SIGTSTP, SIGCONT, SIGWINCH};
// Reads in a row that poll called ready and that brought nothing, taken for a terminal that
// is no longer there rather than spun on for ever.
constexpr int EMPTY_READS_LIMIT = 1000;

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

// What the terminal sent, as curses gives it: a character or one of its function keys.
struct Typed {
  int kind;
  wint_t code;
};

enum class Read { KEY, NOTHING, GONE };

// One key, without waiting: NOTHING when none is there yet (keys are read once poll says the
// terminal has some), GONE when the terminal fails.
Read read_key(Typed& typed) {
  errno = 0;
  typed.kind = get_wch(&typed.code);
  if (typed.kind != ERR) {
    return Read::KEY;
  }
  return errno == EIO || errno == ENXIO || errno == EBADF ? Read::GONE : Read::NOTHING;
}

void act_on(const Typed& typed, ScreenGame& game) {
  if (typed.kind == KEY_CODE_YES && typed.code == KEY_MOUSE) {
    MEVENT event{};
    if (getmouse(&event) == OK && (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0) {
      if (const auto cell = ScreenLayout::cell_at(game, event.y, event.x)) {
        game.press(ScreenKey::clicked(*cell));
      }
    }
  } else if (typed.kind == KEY_CODE_YES) {
    if (const auto key = key_of_function(typed.code)) {
      game.press(*key);
    }
  } else if (typed.code == 0x0c) {
    // Ctrl-L: the whole screen again, for a terminal that something else wrote on.
    clearok(curscr, TRUE);
  } else if (const auto key = key_of_character(typed.code)) {
    game.press(*key);
  }
}

// How the play ended: the game over, the terminal gone, or a signal that ends the game.
struct Ending {
  enum How { OVER, TERMINAL_GONE, SIGNAL } how = OVER;
  int signal_number = 0;
};

// Acts on a signal taken as an event; gives the ending when it is one that ends the game.
std::optional<Ending> act_on_signal(int signal_number, Terminal& terminal,
                                    SignalChain::EventCatcher& events, ScreenGame& game) {
  switch (signal_number) {
    case SIGWINCH:
      terminal.resize();
      game.resize(terminal.rows(), terminal.columns());
      return std::nullopt;
    case SIGTSTP:
      terminal.give_back();
      events.suspend();
      terminal.take_again();
      game.resize(terminal.rows(), terminal.columns());
      return std::nullopt;
    case SIGCONT:
      terminal.take_again();
      return std::nullopt;
    default:
      return Ending{Ending::SIGNAL, signal_number};
  }
}

// Reads keys and signals and draws until the game is over, the terminal goes away or a signal
// ends the game.
Ending play_on(Terminal& terminal, SignalChain::EventCatcher& events, ScreenGame& game) {
  int empty_reads = 0;
  bool hung_up = false;
  game.resize(terminal.rows(), terminal.columns());
  while (!game.is_done()) {
    terminal.draw(ScreenLayout::compose(game));
    // Curses may hold keys it has read already, which poll cannot see: they come first.
    Typed typed{};
    const Read read = read_key(typed);
    if (read == Read::KEY) {
      empty_reads = 0;
      if (typed.kind == KEY_CODE_YES && typed.code == KEY_RESIZE) {
        game.resize(terminal.rows(), terminal.columns());
      } else {
        act_on(typed, game);
      }
      continue;
    }
    if (read == Read::GONE || hung_up || empty_reads > EMPTY_READS_LIMIT) {
      return Ending{Ending::TERMINAL_GONE};
    }
    std::array<pollfd, 2> ready{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{events.fd(), POLLIN, 0}};
    if (::poll(ready.data(), ready.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Ending{Ending::TERMINAL_GONE};
    }
    while (const std::optional<int> signal_number = events.next()) {
      if (const auto ending = act_on_signal(*signal_number, terminal, events, game)) {
        return *ending;
      }
    }
    // A terminal that hangs up reads as empty: one more read, then it is taken for gone.
    hung_up = (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    empty_reads = (ready[0].revents & POLLIN) != 0 ? empty_reads + 1 : 0;
  }
  return Ending{};
}

// A game that ends against the player's will keeps its city: unsaved changes are written to a
// file of their own, named on standard error while it may still reach the player. Done with
// the terminal given back, and while the signals are still events, so that a second hang-up
// or SIGTERM cannot cut the save short.
void save_in_emergency(const ScreenGame& game, std::ostream& errors) {
  if (game.get_city() == nullptr || !game.has_unsaved_changes()) {
    return;
  }
  errors << EmergencySave::report(EmergencySave::write(*game.get_city(), game.get_file_name()))
         << std::flush;
}

// The end by a signal (a hang-up, SIGTERM, Ctrl-C, Ctrl-\), with the terminal already given
// back: the program ends as the signal would have ended it. A hang-up or SIGTERM is how a
// session ends when the player is not there to answer, so the city is saved first; Ctrl-C and
// Ctrl-\ come from the player at the keyboard.
[[noreturn]] void end_by_signal(int signal_number, const ScreenGame& game, std::ostream& errors) {
  if (signal_number == SIGHUP || signal_number == SIGTERM) {
    save_in_emergency(game, errors);
  }
  SignalChain::end_as(signal_number);
}

}  // namespace

int CursesScreen::play(const std::optional<std::string>& city_file, std::ostream& errors) {
  try {
    // Told before the screen is touched, so that such a terminal is left as it is.
    if (!Terminal::can_place_cursor()) {
      errors << "city: this terminal cannot show a full screen; city without --screen plays in "
                "any terminal"
             << std::endl;
      return ScreenMode::EXIT_UNAVAILABLE;
    }
    ScreenGame game(city_file);
    Ending ending;
    {
      // Before curses starts, which then leaves these signals to the game.
      SignalChain::EventCatcher events(EVENT_SIGNALS);
      {
        Terminal terminal;
        ending = play_on(terminal, events, game);
      }
      if (ending.how == Ending::SIGNAL) {
        end_by_signal(ending.signal_number, game, errors);
      }
      // Before the catcher ends: the hang-up that often comes with a terminal gone waits in it
      // until the city is saved.
      if (ending.how == Ending::TERMINAL_GONE) {
        save_in_emergency(game, errors);
      }
    }
    if (ending.how == Ending::TERMINAL_GONE) {
      errors << "city: the terminal went away; the game ended" << std::endl;
      return ScreenMode::EXIT_FAILED;
    }
    return ScreenMode::EXIT_OK;
  } catch (const std::exception& error) {
    errors << "city: " << error.what() << std::endl;
    return ScreenMode::EXIT_FAILED;
  }
}
