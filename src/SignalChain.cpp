#include "SignalChain.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "SignalBlock.h"

namespace {

// More parts with something to undo than the game ever has at once.
constexpr std::size_t CLEANUP_COUNT = 16;
// Signal numbers as the event pipe carries them: one byte each.
constexpr int SIGNAL_LIMIT = 128;
static_assert(NSIG <= SIGNAL_LIMIT, "a signal's number fits in a byte of the event pipe");

// The table is a stack: a cleanup is pushed on top, a removed one leaves a gap that the top
// drops once nothing live lies above it. The handler reads the top, then each entry's function
// before its context; an entry is written context first, function last.
struct Entry {
  std::atomic<SignalChain::Cleanup> cleanup{nullptr};
  std::atomic<void*> context{nullptr};
};
static_assert(std::atomic<SignalChain::Cleanup>::is_always_lock_free &&
                  std::atomic<void*>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free,
              "the signal handler reads without a lock");

std::array<Entry, CLEANUP_COUNT> entries;
std::atomic<std::size_t> top{0};
// Set by the first signal that ends the program, so that a second one runs nothing twice.
std::atomic<bool> cleaned_up{false};

// While an event catcher is on: which signals it takes, and the end of its pipe they go to.
std::array<volatile sig_atomic_t, SIGNAL_LIMIT> catching{};
std::atomic<int> event_pipe{-1};

bool is_ending(int signal_number) {
  const auto& ending = SignalChain::ENDING_SIGNALS;
  return std::find(ending.begin(), ending.end(), signal_number) != ending.end();
}

void run_cleanups() {
  if (cleaned_up.exchange(true)) {
    return;
  }
  for (std::size_t i = top.load(); i-- > 0;) {
    const SignalChain::Cleanup cleanup = entries[i].cleanup.load();
    if (cleanup != nullptr) {
      cleanup(entries[i].context.load());
    }
  }
}

struct sigaction action_of(void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  for (int signal_number : SignalChain::ENDING_SIGNALS) {
    sigaddset(&action.sa_mask, signal_number);
  }
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  return action;
}

void set_default(int signal_number) {
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  ::sigaction(signal_number, &usual, nullptr);
}

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// What each signal that the catcher took over did before, to be given back when it ends.
std::array<struct sigaction, SIGNAL_LIMIT> before_catching{};
std::array<bool, SIGNAL_LIMIT> taken_over{};
std::array<int, 2> pipe_ends{-1, -1};

}  // namespace

void SignalChain::install() {
  const struct sigaction ours = action_of(&SignalChain::on_signal);
  for (int signal_number : ENDING_SIGNALS) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    // Only a signal at its default action would end the program: one it ignores stays ignored.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      ::sigaction(signal_number, &ours, nullptr);
    }
  }
}

std::optional<std::size_t> SignalChain::add_cleanup(Cleanup cleanup, void* context) {
  const SignalBlock block(ENDING_SIGNALS);
  const std::size_t handle = top.load();
  if (handle == entries.size()) {
    return std::nullopt;
  }
  entries[handle].context.store(context);
  entries[handle].cleanup.store(cleanup);
  top.store(handle + 1);
  return handle;
}

void SignalChain::remove_cleanup(std::size_t handle) {
  const SignalBlock block(ENDING_SIGNALS);
  entries[handle].cleanup.store(nullptr);
  std::size_t live = top.load();
  while (live > 0 && entries[live - 1].cleanup.load() == nullptr) {
    --live;
  }
  top.store(live);
}

void SignalChain::end_as(int signal_number) {
  sigset_t held;
  sigemptyset(&held);
  for (int ending : ENDING_SIGNALS) {
    sigaddset(&held, ending);
  }
  sigaddset(&held, signal_number);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
  run_cleanups();
  set_default(signal_number);
  ::raise(signal_number);
  // Only this signal is let through: it ends the program here.
  sigset_t this_one;
  sigemptyset(&this_one);
  sigaddset(&this_one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
  ::_exit(128 + signal_number);
}

// Runs in the middle of anything, so it only calls what is safe there: getpid, write, the
// cleanups (which promise the same), sigaction and raise. The signal and the other ending ones
// are held off while it runs: raised again at its default action, the signal ends the program
// as soon as the handler returns.
void SignalChain::on_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if ((signal_number == SIGPIPE || signal_number == SIGXFSZ) && info != nullptr &&
      info->si_code == SI_USER && info->si_pid == ::getpid()) {
    errno = saved_errno;
    return;  // sent by the kernel for a write of this process's own, which fails instead
  }
  if (signal_number < SIGNAL_LIMIT && catching[static_cast<std::size_t>(signal_number)] != 0) {
    const int fd = event_pipe.load();
    if (fd >= 0) {
      // A full pipe drops the event: the loop has that many to read already.
      const unsigned char byte = static_cast<unsigned char>(signal_number);
      const ssize_t written = ::write(fd, &byte, 1);
      static_cast<void>(written);
    }
    errno = saved_errno;
    return;
  }
  if (is_ending(signal_number)) {
    run_cleanups();
    set_default(signal_number);
    ::raise(signal_number);
  }
  errno = saved_errno;
}

SignalChain::EventCatcher::EventCatcher(std::span<const int> signals) {
  if (::pipe2(pipe_ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    pipe_ends = {-1, -1};
  }
  event_pipe.store(pipe_ends[1]);
  const struct sigaction ours = action_of(&SignalChain::on_signal);
  for (int signal_number : signals) {
    if (signal_number <= 0 || signal_number >= SIGNAL_LIMIT) {
      continue;
    }
    const auto index = static_cast<std::size_t>(signal_number);
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    if (is_ignored(current)) {
      continue;
    }
    catching[index] = 1;
    taken_over[index] =
        (current.sa_flags & SA_SIGINFO) == 0 || current.sa_sigaction != &SignalChain::on_signal;
    if (taken_over[index]) {
      before_catching[index] = current;
      ::sigaction(signal_number, &ours, nullptr);
    }
  }
}

SignalChain::EventCatcher::~EventCatcher() {
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    const auto index = static_cast<std::size_t>(signal_number);
    if (taken_over[index]) {
      ::sigaction(signal_number, &before_catching[index], nullptr);
      taken_over[index] = false;
    }
    catching[index] = 0;
  }
  event_pipe.store(-1);
  std::array<bool, SIGNAL_LIMIT> pending{};
  while (const std::optional<int> signal_number = next()) {
    pending[static_cast<std::size_t>(*signal_number)] = is_ending(*signal_number);
  }
  for (int fd : pipe_ends) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  pipe_ends = {-1, -1};
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    if (pending[static_cast<std::size_t>(signal_number)]) {
      ::raise(signal_number);
    }
  }
}

int SignalChain::EventCatcher::fd() const {
  return pipe_ends[0];
}

std::optional<int> SignalChain::EventCatcher::next() {
  unsigned char byte = 0;
  if (pipe_ends[0] < 0 || ::read(pipe_ends[0], &byte, 1) != 1) {
    return std::nullopt;
  }
  return static_cast<int>(byte);
}

void SignalChain::EventCatcher::suspend() {
  struct sigaction ours {};
  ::sigaction(SIGTSTP, nullptr, &ours);
  if (is_ignored(ours)) {
    return;
  }
  set_default(SIGTSTP);
  sigset_t this_one;
  sigemptyset(&this_one);
  sigaddset(&this_one, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
  // The program stops inside raise, and carries on from here once it is resumed.
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
}
