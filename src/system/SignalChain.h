#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// The one place where the program's signal handlers are installed. Every signal whose default
// action ends the program goes through one handler: it runs the cleanups that parts of the game
// have registered, newest first and once only, then ends the program as the signal would have,
// with that signal as its wait status and a core dump where that is the signal's default. A
// signal that the program was started with ignored (as under nohup) stays ignored.
//
// They come in two kinds:
// - a crash (CRASH_SIGNALS: a bad memory access, an abort, a trap): the program cannot go on.
//   The handler runs the cleanups, on a stack of its own, so that even a stack overflow gives
//   the terminal back; then the crash goes on to the handler that was there before (a
//   sanitizer's, which reports it) or to its default action. Nothing else is done: no save.
// - every other (ENDING_SIGNALS and the real-time signals), sent by another process, by the
//   terminal, a timer or a limit. A loop may take them as events (SignalCatcher) and end the game
//   itself, after a save.
//
// SIGPIPE and SIGXFSZ that the kernel sends on the program's own behalf (a write to a pipe whose
// reader has gone, a write past `ulimit -f`) end nothing: the write fails instead, with "broken
// pipe" or "file too large", and its caller reports it. Sent by another process, they end the
// program like the others.
class SignalChain {
 public:
  static constexpr std::array ENDING_SIGNALS{
      SIGINT,    SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGUSR1, SIGUSR2,
      SIGALRM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  static constexpr std::array CRASH_SIGNALS{SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                            SIGABRT, SIGTRAP, SIGSYS};

  // ENDING_SIGNALS and the real-time signals, SIGRTMIN to SIGRTMAX, whose numbers are known only
  // as the program runs: every signal that ends the program but a crash.
  static std::vector<int> ending_signals();
  // The same as a set, to hold them off while something changes that a cleanup reads.
  static sigset_t ending_set();
  static bool is_ending(int signal_number);

  // Runs in a signal handler, in the middle of anything: it may only call what is safe there.
  using Cleanup = void (*)(void* context);

  // Takes over the ending signals and the crashes. Once, early in main, before any cleanup
  // matters; again is harmless.
  static void install();

  // Adds a cleanup to run before a signal ends the program; gives the handle that removes it,
  // or nullopt when the table is full. Safe against signals; not meant for several threads.
  static std::optional<std::size_t> add_cleanup(Cleanup cleanup, void* context);
  static void remove_cleanup(std::size_t handle);

  // Ends the program as `signal_number` would: the cleanups, then the signal at its default
  // action. For a loop that took the signal as an event.
  [[noreturn]] static void end_as(int signal_number);

  // Signal numbers as the chain knows them, and as an event pipe carries them: one byte each.
  static constexpr int SIGNAL_LIMIT = 128;
  // For a loop that takes signals as events (SignalCatcher): while a pipe is set, each signal
  // diverted to it arrives there as a byte holding its number instead of acting, written by the
  // chain's own handler; -1 sets none.
  static void divert_to(int pipe_fd);
  static void divert(int signal_number, bool diverted);
  // The chain's handler, as sigaction takes it, and whether an action is it.
  static struct sigaction handler_action();
  static bool is_handler(const struct sigaction& action);

 private:
  static void on_signal(int signal_number, siginfo_t* info, void* context);
};
