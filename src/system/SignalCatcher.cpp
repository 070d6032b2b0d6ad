/*
 * Turns signals into bytes on a non-blocking pipe and hands them to a loop as numbers. start()
 * makes the pipe and marks signals in SignalChain, whose handler writes the bytes; the readers
 * take them from waiting_ and the pipe, and the destructor undoes the takeover. Bytes leave the
 * pipe for the back of waiting_, which keeps them in order of arrival. The pipe and the saved
 * actions are shared by the whole process, so two catchers cannot live at once.
 */
#include "SignalCatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "SignalChain.h"

namespace {

constexpr int SIGNAL_LIMIT = SignalChain::SIGNAL_LIMIT;

// sa_handler has a meaning only while SA_SIGINFO is clear.
bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void set_default(int signal_number) {
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  ::sigaction(signal_number, &usual, nullptr);
}

// What each signal that the catcher took over did before, to be given back when it ends.
std::array<struct sigaction, SIGNAL_LIMIT> before_catching{};
std::array<bool, SIGNAL_LIMIT> taken_over{};
std::array<int, 2> pipe_ends{-1, -1};

}  // namespace

Result<std::unique_ptr<SignalCatcher>> SignalCatcher::start(std::span<const int> signals) {
  if (::pipe2(pipe_ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    const int error_number = errno;
    pipe_ends = {-1, -1};
    std::string reason = std::strerror(error_number);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
      reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    }
    return Failure{"cannot make the pipe that signals come through: " + reason, error_number};
  }
  std::unique_ptr<SignalCatcher> catcher(new SignalCatcher());
  SignalChain::divert_to(pipe_ends[1]);
  const struct sigaction ours = SignalChain::handler_action();
  for (int signal_number : signals) {
    if (signal_number <= 0 || signal_number >= SIGNAL_LIMIT) {
      continue;
    }
    const auto index = static_cast<std::size_t>(signal_number);
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || is_ignored(current)) {
      continue;
    }
    // Marked before the handler goes in: an ending signal that arrived between the two would
    // otherwise run the cleanups and end the program. Where the chain's handler is in place
    // already, the mark is enough and nothing needs restoring.
    SignalChain::divert(signal_number, true);
    taken_over[index] = !SignalChain::is_handler(current);
    if (taken_over[index]) {
      before_catching[index] = current;
      ::sigaction(signal_number, &ours, nullptr);
    }
  }
  return catcher;
}

SignalCatcher::~SignalCatcher() {
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    const auto index = static_cast<std::size_t>(signal_number);
    if (taken_over[index]) {
      ::sigaction(signal_number, &before_catching[index], nullptr);
      taken_over[index] = false;
    }
    SignalChain::divert(signal_number, false);
  }
  SignalChain::divert_to(-1);
  drain();
  for (int fd : pipe_ends) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  pipe_ends = {-1, -1};
  // One flag for each number, so a SIGINT that waits twice is raised once. Raising comes last,
  // with the diversion off and the old actions back; earlier, the signal would only return to the
  // pipe.
  std::array<bool, SIGNAL_LIMIT> pending{};
  for (const int signal_number : waiting_) {
    pending[static_cast<std::size_t>(signal_number)] = SignalChain::is_ending(signal_number);
  }
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    if (pending[static_cast<std::size_t>(signal_number)]) {
      ::raise(signal_number);
    }
  }
}

int SignalCatcher::fd() const {
  return pipe_ends[0];
}

void SignalCatcher::drain() {
  unsigned char byte = 0;
  while (pipe_ends[0] >= 0 && ::read(pipe_ends[0], &byte, 1) == 1) {
    waiting_.push_back(static_cast<int>(byte));
  }
}

std::optional<int> SignalCatcher::next() {
  // What waits here left the pipe earlier, so it goes first.
  if (waiting_.empty()) {
    unsigned char byte = 0;
    if (pipe_ends[0] < 0 || ::read(pipe_ends[0], &byte, 1) != 1) {
      return std::nullopt;
    }
    return static_cast<int>(byte);
  }
  const int signal_number = waiting_.front();
  waiting_.pop_front();
  return signal_number;
}

std::optional<int> SignalCatcher::next_ending() {
  drain();
  const auto ending = std::find_if(waiting_.begin(), waiting_.end(), &SignalChain::is_ending);
  if (ending == waiting_.end()) {
    return std::nullopt;
  }
  const int signal_number = *ending;
  waiting_.erase(ending);
  return signal_number;
}

bool SignalCatcher::suspend(int stop_signal) {
  struct sigaction before {};
  if (::sigaction(stop_signal, nullptr, &before) != 0 || is_ignored(before)) {
    return false;
  }
  drain();
  // Older SIGCONTs are counted so that only a new one tells of a stop: with one waiting, a count
  // of 2 afterwards gives true, and 1 gives false.
  const auto continued = std::count(waiting_.begin(), waiting_.end(), SIGCONT);
  set_default(stop_signal);
  sigset_t this_one;
  sigemptyset(&this_one);
  sigaddset(&this_one, stop_signal);
  sigset_t mask;
  // Were the signal blocked on this thread, raise would leave it pending and return without
  // stopping.
  pthread_sigmask(SIG_UNBLOCK, &this_one, &mask);
  // The program stops inside raise, and carries on from here once it is resumed; its SIGCONT
  // has been noted by then, as every signal is handled before raise returns.
  ::raise(stop_signal);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(stop_signal, &before, nullptr);
  drain();
  return std::count(waiting_.begin(), waiting_.end(), SIGCONT) > continued;
}
