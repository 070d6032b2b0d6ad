// The registry of temporary files on its own: names, the umask, a name that another process
// takes at the last moment, and what becomes of a file that is renamed or given up.

#include "LargeText.h"
#include "TemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <optional>
#include <set>
#include <string>

#include "ChildProcess.h"
#include "SignalChain.h"
#include "TempDir.h"

namespace {

// Armed, the next openat that creates a file finds its name taken: another process made a file
// of that name just before.
bool take_the_next_name = false;
std::string taken_name;
const std::string OTHERS_CONTENT = "another program's file\n";

}  // namespace

// The test's openat, which the linker puts in place of the system's (tests/CMakeLists.txt).
extern "C" {

int __real_openat(int folder, const char* path, int flags, ...);

int __wrap_openat(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  if (take_the_next_name && (flags & O_CREAT) != 0) {
    take_the_next_name = false;
    const int other = __real_openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (other >= 0) {
      taken_name = path;
      const bool written = ::write(other, OTHERS_CONTENT.data(), OTHERS_CONTENT.size()) ==
                           static_cast<ssize_t>(OTHERS_CONTENT.size());
      ::close(other);
      if (!written) {
        taken_name.clear();
      }
    }
  }
  return __real_openat(folder, path, flags, mode);
}

}  // extern "C"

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
  EXPECT_SAME_TEXT(read_file(dir.path() / "kept.txt"), "x");
  ::close(folder);
}

// The name is claimed, never opened: a file that another process made under the chosen name
// just before is left whole, and the temporary file takes another name.
TEST(TemporaryFileTest, NameTakenAtTheLastMomentIsLeftToItsOwner) {
  TempDir dir;
  const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  taken_name.clear();
  take_the_next_name = true;
  {
    Result<std::unique_ptr<TemporaryFile>> file = TemporaryFile::create(folder, 0666);
    take_the_next_name = false;
    ASSERT_TRUE(file) << file.error();
    ASSERT_FALSE(taken_name.empty()) << "no name was taken";
    EXPECT_NE(file.value()->name(), taken_name);
    EXPECT_EQ(::write(file.value()->fd(), "mine\n", 5), 5);
    EXPECT_EQ(dir.names(), (std::set<std::string>{taken_name, file.value()->name()}));
  }
  // Given up, the temporary file goes, and the other file stays as its owner wrote it.
  EXPECT_EQ(dir.names(), std::set<std::string>{taken_name});
  EXPECT_SAME_TEXT(read_file(dir.path() / taken_name), OTHERS_CONTENT);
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
