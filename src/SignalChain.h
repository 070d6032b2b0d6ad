#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// The one place where the program's signal handlers are installed. Each signal whose default
// action ends the program (ENDING_SIGNALS) goes through one handler: it runs the cleanups that
// parts of the game have registered, newest first and once only, then ends the program as the
// signal would have, with that signal as its wait status. A signal that the program was started
// with ignored (as under nohup) stays ignored.
//
// SIGPIPE and SIGXFSZ that the kernel sends on the program's own behalf (a write to a pipe whose
// reader has gone, a write past `ulimit -f`) end nothing: the write fails instead, with "broken
// pipe" or "file too large", and its caller reports it. Sent by another process, they end the
// program like the others.
//
// A loop that wants some signals as events of its own (the full screen: a resize, Ctrl-Z, a
// hang-up) turns on an EventCatcher: those signals then only note their number on a pipe that
// the loop polls, and the loop does the work outside any handler.
class SignalChain {
 public:
  static constexpr std::array<int, 12> ENDING_SIGNALS{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,
                                                      SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,
                                                      SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

  // Runs in a signal handler, in the middle of anything: it may only call what is safe there.
  using Cleanup = void (*)(void* context);

  // Takes over the ending signals. Once, early in main, before any cleanup matters; again is
  // harmless.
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
    explicit EventCatcher(std::span<const int> signals);
    // An ending signal that arrived and was not taken is raised again, so that it still acts.
    ~EventCatcher();
    EventCatcher(const EventCatcher&) = delete;
    EventCatcher& operator=(const EventCatcher&) = delete;

    // Readable while an event waits: for poll.
    int fd() const;
    // The next signal that arrived, or nullopt when none waits.
    std::optional<int> next();
    // Stops the program as SIGTSTP would (the shell's Ctrl-Z), and returns once it is resumed,
    // with SIGTSTP an event again.
    void suspend();
  };

 private:
  static void on_signal(int signal_number, siginfo_t* info, void* context);
};
