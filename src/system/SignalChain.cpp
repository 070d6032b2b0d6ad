#include "SignalChain.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "SignalBlock.h"

namespace {

// More parts with something to undo than the game ever has at once.
constexpr std::size_t CLEANUP_COUNT = 16;
constexpr int SIGNAL_LIMIT = SignalChain::SIGNAL_LIMIT;
static_assert(NSIG <= SIGNAL_LIMIT, "a signal's number fits in a byte of an event pipe");
// The stack the handler runs on for a crash, where the program's own may be used up. Larger than
// the system's minimum with room for a sanitizer's report, where the handler passes a crash on.
constexpr std::size_t CRASH_STACK_SIZE = 64 * 1024;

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

// While signals are taken as events: which ones, and the end of the pipe they go to.
std::array<volatile sig_atomic_t, SIGNAL_LIMIT> catching{};
std::atomic<int> event_pipe{-1};

// What each signal is to the chain, worked out before main, so that the handler only reads it.
enum class Role : unsigned char { OTHER, ENDING, CRASH };
const std::array<Role, SIGNAL_LIMIT> ROLES = [] {
  std::array<Role, SIGNAL_LIMIT> roles{};
  for (int signal_number : SignalChain::ENDING_SIGNALS) {
    roles[static_cast<std::size_t>(signal_number)] = Role::ENDING;
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    roles[static_cast<std::size_t>(signal_number)] = Role::ENDING;
  }
  for (int signal_number : SignalChain::CRASH_SIGNALS) {
    roles[static_cast<std::size_t>(signal_number)] = Role::CRASH;
  }
  return roles;
}();

Role role_of(int signal_number) {
  return signal_number > 0 && signal_number < SIGNAL_LIMIT
             ? ROLES[static_cast<std::size_t>(signal_number)]
             : Role::OTHER;
}

// What each crash signal did before the chain took it over: a sanitizer's handler, say, which
// the crash goes on to.
std::array<struct sigaction, SIGNAL_LIMIT> before_install{};
alignas(16) std::array<unsigned char, CRASH_STACK_SIZE> crash_stack;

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
  action.sa_mask = SignalChain::ending_set();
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

bool is_default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// After the cleanups, a crash goes on as it would have without the chain: to the handler that
// was there before, called as the kernel would call it, or to the signal's default action.
// The signal is held off while the handler runs: raised here, it acts as soon as the handler
// returns, and a crash that would repeat (a bad access) never gets the chance.
void pass_on_crash(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& before = before_install[static_cast<std::size_t>(signal_number)];
  if (!is_default(before) && !is_ignored(before)) {
    ::sigaction(signal_number, &before, nullptr);
    if ((before.sa_flags & SA_SIGINFO) != 0) {
      before.sa_sigaction(signal_number, info, context);
    } else {
      before.sa_handler(signal_number);
    }
  }
  // Still here: nothing before, or a handler that came back. The crash ends the program.
  set_default(signal_number);
  ::raise(signal_number);
}

// A crash may come from a stack that is used up: the handler has a stack of its own, unless
// something (a sanitizer) gave the thread one already.
void give_crashes_a_stack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) {
    return;
  }
  stack_t ours{};
  ours.ss_sp = crash_stack.data();
  ours.ss_size = crash_stack.size();
  ::sigaltstack(&ours, nullptr);
}

}  // namespace

std::vector<int> SignalChain::ending_signals() {
  std::vector<int> signals;
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    if (is_ending(signal_number)) {
      signals.push_back(signal_number);
    }
  }
  return signals;
}

sigset_t SignalChain::ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    if (is_ending(signal_number)) {
      sigaddset(&set, signal_number);
    }
  }
  return set;
}

bool SignalChain::is_ending(int signal_number) {
  return role_of(signal_number) == Role::ENDING;
}

void SignalChain::install() {
  const struct sigaction ours = action_of(&SignalChain::on_signal);
  for (int signal_number = 1; signal_number < SIGNAL_LIMIT; ++signal_number) {
    if (is_ending(signal_number)) {
      struct sigaction current {};
      // Only a signal at its default action would end the program: one it ignores stays
      // ignored, and one with a handler of someone else's stays theirs.
      if (::sigaction(signal_number, nullptr, &current) == 0 && is_default(current)) {
        ::sigaction(signal_number, &ours, nullptr);
      }
    }
  }
  give_crashes_a_stack();
  struct sigaction for_crashes = ours;
  for_crashes.sa_flags |= SA_ONSTACK;
  for (int signal_number : CRASH_SIGNALS) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || is_ignored(current) ||
        is_handler(current)) {
      continue;
    }
    before_install[static_cast<std::size_t>(signal_number)] = current;
    ::sigaction(signal_number, &for_crashes, nullptr);
  }
}

std::optional<std::size_t> SignalChain::add_cleanup(Cleanup cleanup, void* context) {
  const SignalBlock block(ending_set());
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
  const SignalBlock block(ending_set());
  entries[handle].cleanup.store(nullptr);
  std::size_t live = top.load();
  while (live > 0 && entries[live - 1].cleanup.load() == nullptr) {
    --live;
  }
  top.store(live);
}

void SignalChain::end_as(int signal_number) {
  sigset_t held = ending_set();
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
// cleanups (which promise the same), sigaction, raise and, for a crash, the handler that was
// there before. The signal and the other ending ones are held off while it runs: raised again
// at its default action, the signal ends the program as soon as the handler returns.
void SignalChain::on_signal(int signal_number, siginfo_t* info, void* context) {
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
      errno = saved_errno;
      return;
    }
  }
  switch (role_of(signal_number)) {
    case Role::ENDING:
      run_cleanups();
      set_default(signal_number);
      ::raise(signal_number);
      break;
    case Role::CRASH:
      run_cleanups();
      pass_on_crash(signal_number, info, context);
      break;
    case Role::OTHER:
      break;
  }
  errno = saved_errno;
}

void SignalChain::divert_to(int pipe_fd) {
  event_pipe.store(pipe_fd);
}

void SignalChain::divert(int signal_number, bool diverted) {
  if (signal_number > 0 && signal_number < SIGNAL_LIMIT) {
    catching[static_cast<std::size_t>(signal_number)] = diverted ? 1 : 0;
  }
}

struct sigaction SignalChain::handler_action() {
  return action_of(&SignalChain::on_signal);
}

bool SignalChain::is_handler(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &SignalChain::on_signal;
}
