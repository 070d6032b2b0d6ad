#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Result.h"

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
//   terminal, a timer or a limit. A loop may take them as events (EventCatcher) and end the game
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
  static bool is_crash(int signal_number);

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

  // While it lives, the signals given arrive as events on a pipe instead of acting. A signal
  // that was ignored when it began stays ignored. One at a time.
  class EventCatcher {
   public:
    // Fails, taking no signal over, when the pipe cannot be made (too many open files, ...):
    // a signal marked as an event with no way to deliver it would be lost.
    static Result<std::unique_ptr<EventCatcher>> start(std::span<const int> signals);
    // An ending signal that arrived and was not taken is raised again, so that it still acts.
    ~EventCatcher();
    EventCatcher(const EventCatcher&) = delete;
    EventCatcher& operator=(const EventCatcher&) = delete;

    // Readable while an event waits: for poll. Events taken out of turn (next_ending) are
    // waiting too: has_waiting() says so.
    int fd() const;
    bool has_waiting() const { return !waiting_.empty(); }
    // The next signal that arrived, or nullopt when none waits.
    std::optional<int> next();
    // The first signal that ends the program among those that arrived, taken out of turn; the
    // others wait in their order.
    std::optional<int> next_ending();
    // Stops the program as `stop_signal` would (SIGTSTP: the shell's Ctrl-Z), and returns once
    // it is resumed, with that signal as it was. Gives whether it was stopped and continued
    // (a SIGCONT arrived); a stop signal that was ignored at the start, or one that the kernel
    // drops (a process group that no shell watches), stops nothing.
    bool suspend(int stop_signal = SIGTSTP);

   private:
    EventCatcher() = default;
    // Reads every event that the pipe holds into `waiting_`.
    void drain();

    std::deque<int> waiting_;
  };

 private:
  static void on_signal(int signal_number, siginfo_t* info, void* context);
};
