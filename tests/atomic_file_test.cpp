// Replacing a file piece by piece: the content that arrives, the temporary file beside the
// target, and what signals do to a save under way.

#include "AtomicFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "ChildProcess.h"
#include "LargeText.h"
#include "SignalChain.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string OLD = "old save\n";

bool is_temporary_name(const std::string& name) {
  const std::size_t prefix = AtomicFile::TEMPORARY_PREFIX.size();
  const std::size_t suffix = AtomicFile::TEMPORARY_SUFFIX.size();
  if (name.size() != prefix + 6 + suffix || name.rfind(AtomicFile::TEMPORARY_PREFIX, 0) != 0 ||
      name.compare(prefix + 6, suffix, AtomicFile::TEMPORARY_SUFFIX) != 0) {
    return false;
  }
  for (std::size_t i = prefix; i < prefix + 6; ++i) {
    if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
      return false;
    }
  }
  return true;
}

void (*handler_of(int signal_number))(int) {
  struct sigaction action {};
  ::sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

// Waits for a child and gives its wait status.
int wait_for(pid_t child) {
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

TEST(AtomicFileTest, ContentArrivesInOrderWhateverThePieces) {
  TempDir dir;
  write_file(dir.path() / "city.txt", OLD);
  std::string expected;
  Result<AtomicFile> started = AtomicFile::start(dir.file("city.txt"));
  ASSERT_TRUE(started) << started.error();
  AtomicFile& file = started.value();
  for (int i = 0; i < 50000; ++i) {
    const std::string piece = std::to_string(i) + (i % 7 == 0 ? " " : "\n");
    EXPECT_TRUE(file.write(piece));
    expected += piece;
  }
  const std::string large(300000, 'x');  // larger than what is gathered before a write
  EXPECT_TRUE(file.write(large));
  expected += large;
  EXPECT_TRUE(file.write(""));
  EXPECT_TRUE(file.write("end\n"));
  expected += "end\n";
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), OLD) << "replaced before the commit";
  const Result<void> committed = file.commit();
  ASSERT_TRUE(committed) << committed.error();
  EXPECT_TRUE(file.commit()) << "a second commit changes nothing";
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), expected);
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// The temporary file has a name of its own length in the target's folder, whatever the
// target's name, and is gone once the file is committed.
TEST(AtomicFileTest, TemporaryNameFollowsAFixedPattern) {
  for (const std::string& name : {std::string("c"), std::string(255, 'n')}) {
    SCOPED_TRACE(name.size());
    TempDir dir;
    Result<AtomicFile> started = AtomicFile::start(dir.file(name));
    ASSERT_TRUE(started) << started.error();
    AtomicFile& file = started.value();
    ASSERT_TRUE(file.write("content\n"));
    const std::set<std::string> during = dir.names();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(is_temporary_name(*during.begin())) << *during.begin();
    const Result<void> committed = file.commit();
    ASSERT_TRUE(committed) << committed.error();
    EXPECT_EQ(dir.names(), std::set<std::string>{name});
  }
}

TEST(AtomicFileTest, UncommittedFileChangesNothing) {
  TempDir dir;
  write_file(dir.path() / "city.txt", OLD);
  {
    Result<AtomicFile> started = AtomicFile::start(dir.file("city.txt"));
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(started.value().write("new content\n"));
  }
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), OLD);
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// A refused target: no file to write, the reason, and nothing made on the disk.
TEST(AtomicFileTest, RefusedTargetGivesNoFile) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  const Result<AtomicFile> started = AtomicFile::start(dir.file("folder"));
  EXPECT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "it is a directory");
  EXPECT_EQ(dir.names(), std::set<std::string>{"folder"});
}

// A write that fails part-way, at the file size limit as on a full disk: the system's reason,
// nothing written after it, and the old file whole.
TEST(AtomicFileTest, FailedWriteStopsEverythingAfterIt) {
  TempDir dir;
  write_file(dir.path() / "city.txt", OLD);
  // Whether the first write, a later one and the commit went through; the first reason, and
  // the one after the commit.
  const std::optional<std::string> outcome = run_with_file_size_limit(4096, [&] {
    Result<AtomicFile> started = AtomicFile::start(dir.file("city.txt"));
    if (!started) {
      return std::optional(started.error());
    }
    AtomicFile& file = started.value();
    const Result<void> first = file.write(std::string(100000, 'x'));
    const Result<void> later = file.write("y");
    const Result<void> committed = file.commit();
    return std::optional(std::to_string(first.ok()) + std::to_string(later.ok()) +
                         std::to_string(committed.ok()) + " " + first.error() + ", " +
                         later.error() + ", " + committed.error());
  });
  ASSERT_TRUE(outcome) << "the child set no limit or failed";
  EXPECT_EQ(*outcome, "000 file too large, file too large, file too large");
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), OLD);
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// ---------------------------------------------------------------------------------------------
// Signals during a save.

class InterruptedSaveTest : public testing::TestWithParam<int> {};

// A child saves a large content and tells when it has started; the signal then ends it as it
// would end the game, and takes the temporary file with it. The old file stays whole.
TEST_P(InterruptedSaveTest, EndsAsTheSignalWouldAndLeavesNoTemporaryFile) {
  const int signal_number = GetParam();
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  write_file(dir.path() / "city.txt", OLD);
  write_file(dir.path() / "sub" / "other.txt", OLD);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(started[0]);
    // Never outlives a test that went wrong; SIGALRM is one of the signals tried, though.
    ::alarm(signal_number == SIGALRM ? 0 : 60);
    // SIGQUIT, SIGXCPU and the crashes would leave a core file, or hand one to whatever the
    // machine's core pattern names.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::prctl(PR_SET_DUMPABLE, 0);
    // A game started in the background may have been given the signal ignored; a sanitizer
    // takes the crashes for its reports.
    ::signal(signal_number, SIG_DFL);
    SignalChain::install();
    Result<AtomicFile> file = AtomicFile::start(dir.file("city.txt"));
    // Two saves at once: both are cleaned up.
    Result<AtomicFile> other = AtomicFile::start(dir.file("sub/other.txt"));
    const std::string piece(1 << 16, 'x');
    if (!file || !other || !file.value().write(piece) || !other.value().write(piece) ||
        ::write(started[1], "s", 1) != 1) {
      ::_exit(2);
    }
    for (int i = 0; i < 1024 && file.value().write(piece); ++i) {
    }
    ::pause();
    ::_exit(3);
  }
  ::close(started[1]);
  char byte = 0;
  const bool has_started = ::read(started[0], &byte, 1) == 1;
  ::close(started[0]);
  if (has_started) {
    ::kill(child, signal_number);
  }
  const int status = wait_for(child);
  ASSERT_TRUE(has_started) << "the child could not start saving";
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal_number);
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), OLD);
  EXPECT_EQ(dir.names(), (std::set<std::string>{"city.txt", "sub"}));
  EXPECT_SAME_TEXT(read_file(dir.path() / "sub" / "other.txt"), OLD);
  std::set<std::string> in_sub;
  for (const auto& entry : fs::directory_iterator(dir.path() / "sub")) {
    in_sub.insert(entry.path().filename().string());
  }
  EXPECT_EQ(in_sub, std::set<std::string>{"other.txt"});
}

// Signals whose default action ends the program: the first twelve the game knew, then one of
// each kind since (SIGXFSZ sent by another process ends the game too; the one the file size
// limit raises does not, below). A crash sent by another process removes the file as well.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSaveTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                         SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX, SIGSEGV, SIGABRT),
                         [](const testing::TestParamInfo<int>& info) {
                           const char* name = sigabbrev_np(info.param);
                           return name != nullptr ? std::string(name)
                                                  : "RT" + std::to_string(info.param);
                         });

// Under a file size limit, with SIGXFSZ at its default action as the game has it: the save
// fails and says why, the old file stays whole, and the game goes on.
TEST(AtomicFileTest, FileSizeLimitFailsTheSaveWithoutEndingTheGame) {
  TempDir dir;
  write_file(dir.path() / "city.txt", OLD);
  const std::optional<std::string> outcome = run_in_child([&]() -> std::optional<std::string> {
    ::signal(SIGXFSZ, SIG_DFL);
    SignalChain::install();
    const rlimit limit{4096, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return std::nullopt;
    }
    Result<AtomicFile> started = AtomicFile::start(dir.file("city.txt"));
    if (!started) {
      return std::optional(started.error());
    }
    AtomicFile& file = started.value();
    for (int i = 0; i < 100 && file.write(std::string(1000, 'x')); ++i) {
    }
    const Result<void> committed = file.commit();
    return committed.error() + (handler_of(SIGXFSZ) != SIG_DFL ? ", the game's handler kept" : "");
  });
  ASSERT_TRUE(outcome) << "the child died or failed";
  EXPECT_EQ(*outcome, "file too large, the game's handler kept");
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), OLD);
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// A child forked in the middle of a save, and killed, takes nothing of its parent's with it.
TEST(AtomicFileTest, ForkedChildNeverRemovesItsParentsFile) {
  TempDir dir;
  write_file(dir.path() / "city.txt", OLD);
  Result<AtomicFile> started = AtomicFile::start(dir.file("city.txt"));
  ASSERT_TRUE(started) << started.error();
  AtomicFile& file = started.value();
  ASSERT_TRUE(file.write("new\n"));
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    SignalChain::install();
    ::raise(SIGTERM);  // with the registry the child has from its parent
    ::_exit(1);
  }
  const int status = wait_for(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  const Result<void> committed = file.commit();
  EXPECT_TRUE(committed) << committed.error();
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), "new\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

volatile sig_atomic_t earlier_handler_ran = 0;
void earlier_handler(int) {
  earlier_handler_ran = 1;
}

struct sigaction action_of(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return action;
}

// A save leaves the signals as it finds them, committed or not, since the program's handlers are
// installed once, by the signal chain: one at its default action, one with the program's own
// handler and one ignored all keep theirs throughout.
TEST(AtomicFileTest, LeavesSignalActionsAlone) {
  const struct sigaction usual = action_of(SIG_DFL);
  const struct sigaction own = action_of(earlier_handler);
  const struct sigaction ignored = action_of(SIG_IGN);
  struct sigaction saved[3];
  ASSERT_EQ(::sigaction(SIGINT, &usual, &saved[0]), 0);
  ASSERT_EQ(::sigaction(SIGTERM, &own, &saved[1]), 0);
  ASSERT_EQ(::sigaction(SIGHUP, &ignored, &saved[2]), 0);

  TempDir dir;
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "not committed");
    {
      Result<AtomicFile> started = AtomicFile::start(dir.file("city.txt"));
      ASSERT_TRUE(started) << started.error();
      AtomicFile& file = started.value();
      EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
      EXPECT_EQ(handler_of(SIGTERM), earlier_handler);
      EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
      EXPECT_TRUE(file.write("content\n"));
      if (commit) {
        const Result<void> committed = file.commit();
        EXPECT_TRUE(committed) << committed.error();
      }
    }
    EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
    EXPECT_EQ(handler_of(SIGTERM), earlier_handler);
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
  }
  ::sigaction(SIGINT, &saved[0], nullptr);
  ::sigaction(SIGTERM, &saved[1], nullptr);
  ::sigaction(SIGHUP, &saved[2], nullptr);
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), "content\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

// A signal the program ignores does not end a save, and one the program handles itself is left
// to its handler: neither would end the program, so the save goes on and succeeds. (A program
// that embeds the game may tick SIGALRM, as libFuzzer does, with every save under way.)
TEST(AtomicFileTest, SignalsTheProgramDoesNotDieOf) {
  TempDir dir;
  write_file(dir.path() / "city.txt", OLD);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::alarm(60);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, earlier_handler);
    SignalChain::install();
    bool as_expected = true;
    {
      Result<AtomicFile> file = AtomicFile::start(dir.file("city.txt"));
      as_expected = file && file.value().write("first\n").ok();
      as_expected = as_expected && handler_of(SIGTERM) == earlier_handler;
      ::raise(SIGHUP);
      ::raise(SIGTERM);
      as_expected = as_expected && file.value().write("second\n") && file.value().commit();
    }
    ::_exit(as_expected && earlier_handler_ran == 1 ? 0 : 1);
  }
  const int status = wait_for(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_SAME_TEXT(read_file(dir.path() / "city.txt"), "first\nsecond\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"city.txt"});
}

}  // namespace
