// The registry of temporary files on its own: names, the umask, and what becomes of a file that
// is renamed or given up.

#include "TemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

#include "ChildProcess.h"
#include "SignalChain.h"
#include "TempDir.h"

namespace {

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

TEST(TemporaryFileTest, GivenUpUnlessRenamed) {
  TempDir dir;
  const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const mode_t previous = ::umask(022);
  std::string names[2];
  for (const bool renamed : {false, true}) {
    Result<std::unique_ptr<TemporaryFile>> file = TemporaryFile::create(folder, 0666);
    ASSERT_TRUE(file) << file.error();
    const std::string name = file.value()->name();
    names[renamed] = name;
    EXPECT_EQ(name.size(), TemporaryFile::PREFIX.size() + 6 + TemporaryFile::SUFFIX.size());
    EXPECT_EQ(name.rfind(TemporaryFile::PREFIX, 0), 0u);
    EXPECT_EQ(dir.names(), std::set<std::string>{name});
    EXPECT_EQ(status_of(dir.file(name)).st_mode & 07777, 0644u);
    EXPECT_EQ(::write(file.value()->fd(), "x", 1), 1);
    EXPECT_TRUE(file.value()->close());
    EXPECT_EQ(file.value()->fd(), -1);
    if (renamed) {
      EXPECT_TRUE(file.value()->rename_to("kept.txt"));
    }
  }
  ::umask(previous);
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(dir.names(), std::set<std::string>{"kept.txt"});
  EXPECT_EQ(read_file(dir.path() / "kept.txt"), "x");
  ::close(folder);
}

TEST(TemporaryFileTest, FolderThatTakesNoFileSaysWhy) {
  TempDir dir;
  const int folder = ::open((dir.path() / "missing").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(folder, -1);
  const Result<std::unique_ptr<TemporaryFile>> file = TemporaryFile::create(folder, 0666);
  EXPECT_FALSE(file);
  EXPECT_EQ(file.error(), "bad file descriptor");
}

// Who may remove a file: only the process that made it, when it ends by a signal (the chain's
// cleanup) or destroys the object. A child forked while the file exists has a copy of both, and
// must leave the file to its parent.
struct EndingCase {
  const char* name;
  bool in_child;   // the child ends, not the process that made the file
  bool by_signal;  // by a signal (else by destroying its copy of the object, then _exit)
};

class TemporaryFileEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(TemporaryFileEndingTest, OnlyTheMakerRemovesTheFile) {
  const EndingCase& c = GetParam();
  TempDir dir;
  // The process that makes the file is a child of the test program, which keeps its signals.
  const std::optional<std::string> left = run_in_child([&]() -> std::optional<std::string> {
    SignalChain::install();
    const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    Result<std::unique_ptr<TemporaryFile>> file = TemporaryFile::create(folder, 0666);
    if (!file) {
      return std::nullopt;
    }
    const pid_t ending = c.in_child ? ::fork() : 0;
    if (ending == 0) {
      if (c.by_signal) {
        ::kill(::getpid(), SIGTERM);
      }
      file.value().reset();
      ::_exit(0);
    }
    int status = 0;
    if (ending < 0 || ::waitpid(ending, &status, 0) != ending) {
      return std::nullopt;
    }
    const bool ended_as_expected =
        c.by_signal ? WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM : WIFEXITED(status);
    std::string names;
    for (const std::string& name : dir.names()) {
      names += name;
    }
    return ended_as_expected ? std::optional(names) : std::nullopt;
  });
  if (c.in_child) {
    ASSERT_TRUE(left) << "the process that made the file failed";
    EXPECT_FALSE(left->empty()) << "the child removed its parent's file";
  }
  // The maker itself has ended by now, and its own end removed the file in every case.
  EXPECT_EQ(dir.names(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Endings, TemporaryFileEndingTest,
                         testing::Values(EndingCase{"ChildDestroysItsCopy", true, false},
                                         EndingCase{"ChildEndsBySignal", true, true},
                                         EndingCase{"MakerEndsBySignal", false, true},
                                         EndingCase{"MakerDestroysIt", false, false}),
                         [](const testing::TestParamInfo<EndingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
