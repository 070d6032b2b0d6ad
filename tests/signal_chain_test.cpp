// The signal chain with real signals, each case in a child process of its own: the cleanups and
// their order, the wait status a signal leaves, crashes, ignored signals, the kernel's own
// SIGPIPE, and signals taken as events.

#include "SignalCatcher.h"
#include "SignalChain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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
    // SIGQUIT, SIGXCPU, SIGXFSZ and the crashes would leave a core file, or hand one to
    // whatever the machine's core pattern names.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::prctl(PR_SET_DUMPABLE, 0);
    // The crashes' too, which a sanitizer takes for its reports.
    for (int signal_number : SignalChain::ending_signals()) {
      ::signal(signal_number, SIG_DFL);
    }
    for (int signal_number : SignalChain::CRASH_SIGNALS) {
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

char letters[] = "abcp";

// A signal's name as a test's: TERM, RTMIN+3.
std::string name_of(int signal_number) {
  if (const char* name = sigabbrev_np(signal_number)) {
    return name;
  }
  return "RTMIN" + std::to_string(signal_number - SIGRTMIN);
}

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

// Every signal whose default action ends the program, the real-time ones and the crashes (sent
// here, the way another process sends them) included.
std::vector<int> every_ending_signal() {
  std::vector<int> signals = SignalChain::ending_signals();
  signals.insert(signals.end(), SignalChain::CRASH_SIGNALS.begin(),
                 SignalChain::CRASH_SIGNALS.end());
  return signals;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, testing::ValuesIn(every_ending_signal()),
                         [](const testing::TestParamInfo<int>& info) {
                           return name_of(info.param);
                         });

TEST(SignalChainTest, KnowsEverySignalThatEndsTheProgram) {
  const std::vector<int> ending = SignalChain::ending_signals();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGIO, SIGPWR, SIGUSR1, SIGRTMIN,
                            SIGRTMIN + 1, SIGRTMAX}) {
    EXPECT_NE(std::find(ending.begin(), ending.end(), signal_number), ending.end())
        << name_of(signal_number);
  }
  // The crashes are not among them: they end the program with no save.
  for (int signal_number :
       {SIGSEGV, SIGBUS, SIGABRT, SIGCHLD, SIGWINCH, SIGCONT, SIGTSTP, SIGTTOU}) {
    EXPECT_EQ(std::find(ending.begin(), ending.end(), signal_number), ending.end())
        << name_of(signal_number);
  }
}

// What a crash of the program's own does: a bad access, which would repeat were the handler to
// return without ending the program; an abort; a stack used up, where the handler needs a stack
// of its own. Each runs the cleanups and then ends the program by its signal.
TEST(SignalChainTest, ACrashRunsTheCleanupsThenEndsByItsSignal) {
  struct Case {
    const char* what;
    int signal_number;
    void (*crash)();
  };
  const Case cases[] = {
      {"a bad access", SIGSEGV,
       [] {
         void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         static_cast<void>(*static_cast<volatile char*>(page));
       }},
      {"an abort", SIGABRT, [] { std::abort(); }},
      {"a stack used up", SIGSEGV,
       [] {
         struct Deep {
           static int down(int depth) {
             if (depth < 0) {
               return 0;
             }
             volatile char frame[1024];
             frame[0] = static_cast<char>(depth);
             return down(depth + 1) + frame[0];
           }
         };
         static_cast<void>(Deep::down(0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ended ended = in_child([&c] {
      SignalChain::install();
      SignalChain::add_cleanup(&mark, &letters[0]);
      c.crash();
      ::_exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(ended.status)) << "exit status " << WEXITSTATUS(ended.status);
    EXPECT_EQ(WTERMSIG(ended.status), c.signal_number);
    EXPECT_EQ(ended.marks, "a");
  }
}

// A handler that was there before the chain (a sanitizer's, which reports a crash) gets the
// crash after the cleanups, with the crash's own details: here, the address of the bad access.
void* bad_page = nullptr;
void handler_before(int, siginfo_t* info, void*) {
  mark(info->si_addr == bad_page ? &letters[3] : &letters[2]);
  ::_exit(7);
}

TEST(SignalChainTest, ACrashGoesOnToTheHandlerBefore) {
  const Ended ended = in_child([] {
    struct sigaction before {};
    before.sa_sigaction = &handler_before;
    before.sa_flags = SA_SIGINFO;
    ::sigaction(SIGSEGV, &before, nullptr);
    SignalChain::install();
    SignalChain::install();  // again: the handler before stays the one before
    SignalChain::add_cleanup(&mark, &letters[0]);
    bad_page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    static_cast<void>(*static_cast<volatile char*>(bad_page));
    ::_exit(3);
  });
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(WEXITSTATUS(ended.status), 7);
  EXPECT_EQ(ended.marks, "ap");
}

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

// Waits until the descriptor has something to read, for as long as the child's alarm allows.
bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, -1) == 1;
}

// A signal that the program was started with ignored stays ignored, and runs no cleanup: under
// the chain, under an event catcher that asks for it, and after the catcher.
TEST(SignalChainTest, IgnoredSignalStaysIgnored) {
  const Ended ended = in_child([] {
    ::signal(SIGHUP, SIG_IGN);
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    ::kill(::getpid(), SIGHUP);
    {
      const int caught[] = {SIGHUP, SIGTERM};
      auto catcher = SignalCatcher::start(caught);
      if (!catcher) {
        ::_exit(2);
      }
      ::kill(::getpid(), SIGHUP);
      ::kill(::getpid(), SIGTERM);
      if (!readable(catcher.value()->fd())) {
        ::_exit(2);
      }
      // The hang-up never came: the first event is SIGTERM.
      const std::string first = name_of(catcher.value()->next().value_or(0));
      static_cast<void>(::write(marks, first.data(), first.size()));
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    ::kill(::getpid(), SIGHUP);
    ::_exit(after.sa_handler == SIG_IGN ? 5 : 6);
  });
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(WEXITSTATUS(ended.status), 5);
  EXPECT_EQ(ended.marks, "TERM");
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
    // The kernel's own signals have ended nothing: the child is still here to say so.
    mark(&letters[1]);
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
  EXPECT_EQ(ended.marks, "ba");
}

// While an event catcher is on, its signals only arrive as events, job control included; an
// ending signal left unread when it ends still ends the program, after the cleanups.
TEST(SignalChainTest, CaughtSignalsArriveAsEvents) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    std::string events;
    {
      const int caught[] = {SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGIO, SIGRTMIN};
      auto catcher = SignalCatcher::start(caught);
      if (!catcher) {
        ::_exit(2);
      }
      for (int signal_number : {SIGTERM, SIGWINCH, SIGTSTP, SIGHUP, SIGIO, SIGRTMIN}) {
        ::kill(::getpid(), signal_number);
        if (!readable(catcher.value()->fd())) {
          ::_exit(2);
        }
        const std::optional<int> event = catcher.value()->next();
        events += event ? name_of(*event) : "none";
        events += ' ';
      }
      events += catcher.value()->next() ? "more" : "no more";
      static_cast<void>(::write(marks, events.data(), events.size()));
      ::kill(::getpid(), SIGTERM);
    }
    ::_exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << "exit status " << WEXITSTATUS(ended.status);
  EXPECT_EQ(WTERMSIG(ended.status), SIGTERM);
  EXPECT_EQ(ended.marks, "TERM WINCH TSTP HUP POLL RTMIN0 no morea");
}

// A signal that ends the program is taken out of turn, the others keep their order: a game
// continued after a stop looks for one before it takes its terminal again.
TEST(SignalChainTest, EndingEventsAreFoundOutOfTurn) {
  const Ended ended = in_child([] {
    SignalChain::install();
    const int caught[] = {SIGWINCH, SIGCONT, SIGUSR2};
    auto catcher = SignalCatcher::start(caught);
    if (!catcher) {
      ::_exit(2);
    }
    SignalCatcher& events = *catcher.value();
    std::string said = events.next_ending() ? "early " : "";
    for (int signal_number : {SIGWINCH, SIGUSR2, SIGCONT}) {
      ::kill(::getpid(), signal_number);
    }
    said += name_of(events.next_ending().value_or(0)) + " ";
    said += events.next_ending() ? "again " : "";
    while (const std::optional<int> event = events.next()) {
      said += name_of(*event) + " ";
    }
    static_cast<void>(::write(marks, said.data(), said.size()));
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(ended.marks, "USR2 WINCH CONT ");
}

// With no pipe to deliver them, the catcher takes no signal: SIGTERM still ends the program,
// after the cleanups, instead of being lost.
TEST(SignalChainTest, ACatcherWithoutItsPipeTakesNothing) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    // No descriptor left for the pipe.
    struct rlimit before {};
    ::getrlimit(RLIMIT_NOFILE, &before);
    const rlimit few{0, before.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) {
      ::_exit(2);
    }
    const int caught[] = {SIGTERM, SIGHUP};
    auto catcher = SignalCatcher::start(caught);
    ::setrlimit(RLIMIT_NOFILE, &before);
    if (catcher || catcher.failure().error_number != EMFILE ||
        catcher.error() != "cannot make the pipe that signals come through: too many open files") {
      ::_exit(4);
    }
    ::kill(::getpid(), SIGTERM);
    ::_exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << "exit status " << WEXITSTATUS(ended.status);
  EXPECT_EQ(WTERMSIG(ended.status), SIGTERM);
  EXPECT_EQ(ended.marks, "a");
}

// A loop that took an ending signal as an event ends as the signal would, cleanups first.
TEST(SignalChainTest, EndAsRunsCleanupsThenTheSignal) {
  const Ended ended = in_child([] {
    SignalChain::install();
    SignalChain::add_cleanup(&mark, &letters[0]);
    SignalChain::add_cleanup(&mark, &letters[1]);
    const int caught[] = {SIGHUP};
    auto catcher = SignalCatcher::start(caught);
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
    auto started = SignalCatcher::start(caught);
    if (!started) {
      ::_exit(2);
    }
    SignalCatcher& catcher = *started.value();
    const bool continued = catcher.suspend();
    ::kill(::getpid(), SIGTSTP);
    std::string events;
    while (events.size() < 2 && (catcher.has_waiting() || readable(catcher.fd()))) {
      events += static_cast<char>(catcher.next().value_or(0));
    }
    // A stop signal that is ignored stops nothing, and says so.
    ::signal(SIGTTOU, SIG_IGN);
    const bool as_expected =
        continued && events == std::string{SIGCONT, SIGTSTP} && !catcher.suspend(SIGTTOU);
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
