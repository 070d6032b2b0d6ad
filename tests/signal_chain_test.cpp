// The signal chain with real signals, each case in a child process of its own: the cleanups and
// their order, the wait status a signal leaves, ignored signals, the kernel's own SIGPIPE, and
// signals taken as events.

#include "SignalChain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "ChildProcess.h"

namespace {

// Cleanups note their mark on this descriptor, so that the parent reads the order they ran in.
int marks = -1;

void mark(void* context) {
  const char letter = *static_cast<const char*>(context);
  static_cast<void>(::write(marks, &letter, 1));
}

struct Ended {
  int status = 0;
  std::string marks;
};

// Runs `work` in a child whose ending signals start at their default action, with the chain
// installed; gives its wait status and the marks its cleanups left.
Ended in_child(const std::function<void()>& work) {
  int channel[2];
  EXPECT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    marks = channel[1];
    const rlimit no_core{0, 0};  // SIGQUIT, SIGXCPU and SIGXFSZ would leave a core file
    ::setrlimit(RLIMIT_CORE, &no_core);
    for (int signal_number : SignalChain::ENDING_SIGNALS) {
      ::signal(signal_number, SIG_DFL);
    }
    ::alarm(30);
    work();
    ::_exit(0);
  }
  ::close(channel[1]);
  Ended ended;
  ended.marks = read_all(channel[0]);
  ::close(channel[0]);
  EXPECT_EQ(::waitpid(child, &ended.status, 0), child);
  return ended;
}

char letters[] = "abc";

class EndingSignalTest : public testing::TestWithParam<int> {};

// Three cleanups, the middle one removed: the others run newest first, once, however many
// signals follow; the program ends as the signal would.
TEST_P(EndingSignalTest, RunsLiveCleanupsNewestFirstThenEndsAsTheSignal) {
  const int signal_number = GetParam();
  const Ended ended = in_child([signal_number] {
    // SIGALRM is one of the signals tried: no alarm of the child's own here.
    ::alarm(0);
    SignalChain::install();
    const auto a = SignalChain::add_cleanup(&mark, &letters[0]);
    const auto b = SignalChain::add_cleanup(&mark, &letters[1]);
    const auto c = SignalChain::add_cleanup(&mark, &letters[2]);
    if (!a || !b || !c) {
      ::_exit(2);
    }
    SignalChain::remove_cleanup(*b);
    // raise, not kill: SIGPIPE and SIGXFSZ that a process sends itself with kill look like the
    // kernel's own, which end nothing.
    ::raise(signal_number);
    ::_exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << "exit status " << WEXITSTATUS(ended.status);
  EXPECT_EQ(WTERMSIG(ended.status), signal_number);
  EXPECT_EQ(ended.marks, "ca");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, testing::ValuesIn(SignalChain::ENDING_SIGNALS),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A second signal while the cleanups run (here, sent by a cleanup) runs none of them again. Its
// number is above SIGTERM's, so that SIGTERM is the one delivered first.
TEST(SignalChainTest, CleanupsRunOnceWhateverFollows) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    SignalChain::add_cleanup([](void*) { ::kill(::getpid(), SIGPROF); }, nullptr);
    SignalChain::add_cleanup(&mark, &letters[2]);
    ::kill(::getpid(), SIGTERM);
    ::_exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status));
  EXPECT_EQ(WTERMSIG(ended.status), SIGTERM);
  EXPECT_EQ(ended.marks, "ca");
}

// A signal that the program was started with ignored stays ignored, and runs no cleanup.
TEST(SignalChainTest, IgnoredSignalStaysIgnored) {
  const Ended ended = in_child([] {
    ::signal(SIGHUP, SIG_IGN);
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    ::kill(::getpid(), SIGHUP);
    ::_exit(5);
  });
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(WEXITSTATUS(ended.status), 5);
  EXPECT_EQ(ended.marks, "");
}

// The kernel's SIGPIPE for a write to a pipe without a reader, and its SIGXFSZ for a write past
// the file size limit, end nothing: the write fails and says why. SIGPIPE from another process
// still ends the program.
TEST(SignalChainTest, KernelsOwnSignalsOnlyFailTheWrite) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    int gone[2];
    if (::pipe(gone) != 0) {
      ::_exit(2);
    }
    ::close(gone[0]);
    const bool broken = ::write(gone[1], "x", 1) == -1 && errno == EPIPE;
    const rlimit limit{1, RLIM_INFINITY};
    FILE* file = ::tmpfile();
    const bool too_large = file != nullptr && ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                           ::write(::fileno(file), "xy", 2) == 1 &&
                           ::write(::fileno(file), "z", 1) == -1 && errno == EFBIG;
    if (!broken || !too_large) {
      ::_exit(4);
    }
    const pid_t sender = ::fork();
    if (sender == 0) {
      ::kill(::getppid(), SIGPIPE);
      ::_exit(0);
    }
    ::pause();
    ::_exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << "exit status " << WEXITSTATUS(ended.status);
  EXPECT_EQ(WTERMSIG(ended.status), SIGPIPE);
  EXPECT_EQ(ended.marks, "a");
}

// Waits until the descriptor has something to read, for as long as the child's alarm allows.
bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, -1) == 1;
}

// While an event catcher is on, its signals only arrive as events, job control included; an
// ending signal left unread when it ends still ends the program, after the cleanups.
TEST(SignalChainTest, CaughtSignalsArriveAsEvents) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    std::string events;
    {
      const int caught[] = {SIGTERM, SIGHUP, SIGTSTP, SIGWINCH};
      SignalChain::EventCatcher catcher(caught);
      for (int signal_number : {SIGTERM, SIGWINCH, SIGTSTP, SIGHUP}) {
        ::kill(::getpid(), signal_number);
        if (!readable(catcher.fd())) {
          ::_exit(2);
        }
        const std::optional<int> event = catcher.next();
        events += event ? sigabbrev_np(*event) : "none";
        events += ' ';
      }
      events += catcher.next() ? "more" : "no more";
      static_cast<void>(::write(marks, events.data(), events.size()));
      ::kill(::getpid(), SIGTERM);
    }
    ::_exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << "exit status " << WEXITSTATUS(ended.status);
  EXPECT_EQ(WTERMSIG(ended.status), SIGTERM);
  EXPECT_EQ(ended.marks, "TERM WINCH TSTP HUP no morea");
}

// A loop that took an ending signal as an event ends as the signal would, cleanups first.
TEST(SignalChainTest, EndAsRunsCleanupsThenTheSignal) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    SignalChain::add_cleanup(&mark, &letters[1]);
    const int caught[] = {SIGHUP};
    SignalChain::EventCatcher catcher(caught);
    SignalChain::end_as(SIGHUP);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status));
  EXPECT_EQ(WTERMSIG(ended.status), SIGHUP);
  EXPECT_EQ(ended.marks, "ba");
}

// Suspended, the program is stopped as Ctrl-Z stops it; resumed, it carries on with SIGTSTP an
// event again.
TEST(SignalChainTest, SuspendStopsUntilResumed) {
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(30);
    ::signal(SIGTSTP, SIG_DFL);
    // The kernel stops no process of a group without a parent outside it in the session (as
    // the test program's may be): a group of its own, whose parent is outside it, may stop.
    ::setpgid(0, 0);
    const int caught[] = {SIGTSTP, SIGCONT};
    SignalChain::EventCatcher catcher(caught);
    catcher.suspend();
    ::kill(::getpid(), SIGTSTP);
    std::string events;
    while (events.size() < 2 && readable(catcher.fd())) {
      events += static_cast<char>(catcher.next().value_or(0));
    }
    const bool as_expected = events == std::string{SIGCONT, SIGTSTP};
    static_cast<void>(::write(channel[1], as_expected ? "y" : "n", 1));
    ::_exit(0);
  }
  ::close(channel[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP);
  ::kill(child, SIGCONT);
  EXPECT_EQ(read_all(channel[0]), "y");
  ::close(channel[0]);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
