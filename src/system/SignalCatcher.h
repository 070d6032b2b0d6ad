#pragma once

#include <signal.h>

#include <deque>
#include <memory>
#include <optional>
#include <span>

#include "Result.h"

// Signals taken as events: while it lives, the signals given arrive on a pipe (the self-pipe that
// the signal chain's handler writes, SignalChain::divert) instead of acting, for a loop to read
// beside its other input and act on outside any handler. A signal that was ignored when it began
// stays ignored. One at a time.
class SignalCatcher {
 public:
  // Fails, taking no signal over, when the pipe cannot be made (too many open files, ...): a
  // signal marked as an event with no way to deliver it would be lost.
  static Result<std::unique_ptr<SignalCatcher>> start(std::span<const int> signals);
  // An ending signal that arrived and was not taken is raised again, so that it still acts.
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  // Readable while an event waits: for poll. Events taken out of turn (next_ending) are waiting
  // too: has_waiting() says so.
  int fd() const;
  bool has_waiting() const { return !waiting_.empty(); }
  // The next signal that arrived, or nullopt when none waits.
  std::optional<int> next();
  // The first signal that ends the program among those that arrived, taken out of turn; the
  // others wait in their order.
  std::optional<int> next_ending();
  // Stops the program as `stop_signal` would (SIGTSTP: the shell's Ctrl-Z), and returns once it
  // is resumed, with that signal as it was. Gives whether it was stopped and continued (a SIGCONT
  // arrived); a stop signal that was ignored at the start, or one that the kernel drops (a
  // process group that no shell watches), stops nothing.
  bool suspend(int stop_signal = SIGTSTP);

 private:
  SignalCatcher() = default;
  // Reads every event that the pipe holds into `waiting_`.
  void drain();

  std::deque<int> waiting_;
};
