// The registry of temporary files on its own: names, the umask, and what becomes of a file that
// is renamed or given up.

#include "TemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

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

void end_after_removing_temporary_files(int) {
  TemporaryFile::remove_all();
  ::_exit(7);
}

// A signal the program handles itself is left to its handler, which may end the program: it
// removes the files first, as the registry's own handler would.
TEST(TemporaryFileTest, ProgramsOwnHandlerRemovesThemBeforeEnding) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::alarm(60);
    ::signal(SIGTERM, end_after_removing_temporary_files);
    const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    Result<std::unique_ptr<TemporaryFile>> file = TemporaryFile::create(folder, 0666);
    if (!file || ::write(file.value()->fd(), "x", 1) != 1) {
      ::_exit(1);
    }
    ::raise(SIGTERM);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(dir.names(), std::set<std::string>{});
}

}  // namespace
