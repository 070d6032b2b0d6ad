#include "CursesScreen.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CityKeeper.h"
#include "EmergencySave.h"
#include "ExitStatus.h"
#include "KeyDecoder.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"
#include "SignalBlock.h"
#include "SignalCatcher.h"
#include "SignalChain.h"
#include "Terminal.h"

namespace {

// The signals the play loop takes as events, to act on outside any handler: every one that ends
// the game but a crash, and the terminal's job control and resizes.
std::vector<int> event_signals() {
  std::vector<int> signals = SignalChain::ending_signals();
  signals.insert(signals.end(), {SIGTSTP, SIGCONT, SIGWINCH});
  return signals;
}
// The signal that stops a process of the background touching its terminal.
constexpr std::array<int, 1> BACKGROUND_OUTPUT{SIGTTOU};

// How much to read at once: a paste of several kilobytes arrives in few reads.
constexpr std::size_t READ_SIZE = 4096;
// How long the input must stay quiet before a lone ESC counts as the Escape key, and a sequence
// cut short is dropped. Terminals send a sequence in one write, so its bytes arrive together.
constexpr int QUIET_MILLISECONDS = KeyDecoder::QUIET_MILLISECONDS;

enum class Read { BYTES, NOTHING, GONE };

// What the terminal has sent, without waiting: NOTHING when none is there yet (the terminal is
// read once poll says it has something, and one that another program left non-blocking may still
// say "not yet"), GONE when it fails or has hung up.
Read read_bytes(std::string& bytes) {
  bytes.resize(READ_SIZE);
  const ssize_t got = ::read(STDIN_FILENO, bytes.data(), bytes.size());
  if (got > 0) {
    bytes.resize(static_cast<std::size_t>(got));
    return Read::BYTES;
  }
  bytes.clear();
  if (got == 0) {
    return Read::GONE;
  }
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Read::NOTHING : Read::GONE;
}

void press_all(const std::vector<ScreenKey>& keys, ScreenGame& game) {
  for (const ScreenKey& key : keys) {
    if (key.code == ScreenKey::CONTROL && key.text == "l") {
      // Ctrl-L: the whole screen again, for a terminal that something else wrote on.
      clearok(curscr, TRUE);
    } else {
      game.press(key);
    }
    if (game.is_done()) {
      return;
    }
  }
}

// How the play ended: the game over, the terminal gone, or a signal that ends the game.
struct Ending {
  enum How { OVER, TERMINAL_GONE, SIGNAL } how = OVER;
  int signal_number = 0;
};

// A game continued after a stop: a signal that came meanwhile to end it (`kill %1` sends SIGTERM
// with its SIGCONT) ends it before it touches the terminal, which is then the shell's. Otherwise
// it takes the terminal again, once it is its own: continued in the background (`bg`), it stops
// until it is brought back, as the kernel would stop it for setting the terminal's modes.
std::optional<Ending> come_back(Terminal& terminal, SignalCatcher& events, ScreenGame& game) {
  while (true) {
    if (const std::optional<int> ending = events.next_ending()) {
      return Ending{Ending::SIGNAL, *ending};
    }
    if (terminal.is_foreground() || !events.suspend(SIGTTOU)) {
      break;
    }
  }
  terminal.take_again();
  game.resize(terminal.rows(), terminal.columns());
  return std::nullopt;
}

// Acts on a signal taken as an event; gives the ending when it is one that ends the game.
std::optional<Ending> act_on_signal(int signal_number, Terminal& terminal, SignalCatcher& events,
                                    ScreenGame& game) {
  switch (signal_number) {
    case SIGWINCH:
      terminal.resize();
      game.resize(terminal.rows(), terminal.columns());
      return std::nullopt;
    case SIGTSTP:
      terminal.give_back();
      events.suspend();
      return come_back(terminal, events, game);
    case SIGCONT:
      // After SIGSTOP, or a stop that the shell answered with `bg` or `fg`.
      return come_back(terminal, events, game);
    case SIGINT:
      // Ctrl-C asks as `q` does, and a second one at the question quits.
      game.press(ScreenKey::pressed(ScreenKey::INTERRUPT));
      return std::nullopt;
    default:
      return Ending{Ending::SIGNAL, signal_number};
  }
}

// Reads keys and signals and draws until the game is over, the terminal goes away or a signal
// ends the game. The terminal's bytes are cut into keys by the game's own decoder, so that every
// sequence is read whole, whatever the terminal's description lists.
Ending play_on(Terminal& terminal, SignalCatcher& events, ScreenGame& game) {
  KeyDecoder decoder(terminal.is_utf8());
  game.set_utf8(terminal.is_utf8());
  std::vector<ScreenKey> keys;
  std::string bytes;
  game.resize(terminal.rows(), terminal.columns());
  while (!game.is_done()) {
    try {
      terminal.draw(ScreenLayout::compose(game));
    } catch (const std::bad_alloc&) {
      // The screen stays as it was drawn last; the keys still work, and q still quits.
    }
    std::array<pollfd, 2> ready{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{events.fd(), POLLIN, 0}};
    // Before the game waits, its journal reaches the disk; under a stream of keys, at least once
    // a second. Where that fails, the message line says so, once.
    const bool keys_waiting = events.has_waiting() || ::poll(ready.data(), ready.size(), 0) > 0;
    if (game.sync_journal(keys_waiting)) {
      continue;
    }
    const int quiet = events.has_waiting()                          ? 0
                      : decoder.held() != KeyDecoder::Held::NOTHING ? QUIET_MILLISECONDS
                                                                    : -1;
    const int waited = ::poll(ready.data(), ready.size(), quiet);
    if (waited < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Ending{Ending::TERMINAL_GONE};
    }
    keys.clear();
    if (waited == 0 && !events.has_waiting()) {
      decoder.flush(keys);
      press_all(keys, game);
      continue;
    }
    while (const std::optional<int> signal_number = events.next()) {
      if (const auto ending = act_on_signal(*signal_number, terminal, events, game)) {
        return *ending;
      }
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
      const Read read = read_bytes(bytes);
      if (read == Read::GONE) {
        return Ending{Ending::TERMINAL_GONE};
      }
      decoder.feed(bytes, keys);
      press_all(keys, game);
    }
  }
  return Ending{};
}

// A game that ends against the player's will keeps its city: unsaved changes are written to a
// file of their own, named on standard error while it may still reach the player. Done with
// the terminal given back, and while the signals are still events, so that a second signal
// waits until the file is written: only the first one counts.
// Its journal keeps the name of that file for the next game to offer; a city with nothing
// unsaved has nothing to offer, and its journal goes.
void save_in_emergency(ScreenGame& game, std::ostream& errors) {
  if (game.get_city() == nullptr || !game.has_unsaved_changes()) {
    game.end_unasked(std::nullopt);
    return;
  }
  const EmergencySave::Outcome outcome =
      EmergencySave::write(*game.get_city(), game.get_file_name());
  game.end_unasked(outcome.saved_to.empty() ? std::nullopt : std::optional(outcome.saved_to));
  errors << EmergencySave::report(outcome) << std::flush;
}

// The end by a signal (a hang-up, SIGTERM, Ctrl-\, SIGUSR1, ...), with the terminal already
// given back: the program ends as the signal would have ended it, and no one is asked first,
// so the city is saved before. (Ctrl-C asks, as q does, and comes here only when it finds the
// game stopped.) The game may be in the background by then, after `kill %1` on a stopped game:
// nothing stops it, not even standard error on a terminal that stops background writers (stty
// tostop).
[[noreturn]] void end_by_signal(int signal_number, ScreenGame& game, std::ostream& errors) {
  const SignalBlock never_stopped(BACKGROUND_OUTPUT);
  save_in_emergency(game, errors);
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
      return ExitStatus::REFUSED;
    }
    // The journal and the games to recover are kept in the player's state folder.
    ScreenGame game(city_file, {}, CityKeeper::from_environment());
    Ending ending;
    {
      // Before curses starts, which then leaves these signals to the game.
      Result<std::unique_ptr<SignalCatcher>> events = SignalCatcher::start(event_signals());
      if (!events) {
        errors << "city: cannot start the full screen: " << events.error() << std::endl;
        return ExitStatus::REFUSED;
      }
      {
        Terminal terminal;
        ending = play_on(terminal, *events.value(), game);
      }
      if (ending.how == Ending::SIGNAL) {
        end_by_signal(ending.signal_number, game, errors);
      }
      // Before the catcher ends: the hang-up that often comes with a terminal gone waits in it
      // until the city is saved.
      if (ending.how == Ending::TERMINAL_GONE) {
        const SignalBlock never_stopped(BACKGROUND_OUTPUT);
        save_in_emergency(game, errors);
      }
    }
    if (ending.how == Ending::TERMINAL_GONE) {
      errors << "city: the terminal went away; the game ended" << std::endl;
      return ExitStatus::FAILED;
    }
    return ExitStatus::DONE;
  } catch (const std::exception& error) {
    errors << "city: " << error.what() << std::endl;
    return ExitStatus::FAILED;
  }
}
