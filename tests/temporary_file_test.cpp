// The registry of temporary files on its own: names, the umask, and what becomes of a file that
// is renamed or given up.

#include "TemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

}  // namespace
