// What a save does with the access control list and the other extended attributes of the file
// it replaces: they stay, and nobody gets more access than the old file gave.
//
// The lists are set and read with setfacl and getfacl (package acl): where they are not
// installed, or where the folder's file system holds no lists, the cases are skipped, saying
// which (tests/CMakeLists.txt runs them apart, labelled acl).

#include "FileAttributes.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "City.h"
#include "LargeText.h"
#include "SaveFile.h"
#include "TempDir.h"
#include "Tools.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t UNPRIVILEGED_ID = 65534;
const std::string OLD = "old save\n";
const std::string NEW = SaveFile::text(City(1));

// What a shell command printed, or nullopt when it failed.
std::optional<std::string> run(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char piece[256];
  while (std::fgets(piece, sizeof piece, pipe) != nullptr) {
    output += piece;
  }
  return ::pclose(pipe) == 0 ? std::optional(output) : std::nullopt;
}

// Built a piece at a time: g++ 12 at -O2 warns wrongly of an overlap in "'" + text + "'".
std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text.append(path.string()).push_back('\'');
  return text;
}

bool set_access_list(const fs::path& path, const std::string& entries) {
  return run("setfacl -m " + entries + " " + quoted(path)).has_value();
}

// The list as getfacl shows it, ids as numbers, without its header.
std::string access_list(const fs::path& path) {
  return run("getfacl -c -n " + quoted(path)).value_or("getfacl failed");
}

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status;
}

// Skips the test where setfacl and getfacl are missing, or where the folder cannot hold access
// lists or user attributes.
#define SKIP_UNLESS_THE_SYSTEM_CAN(dir)                                                       \
  do {                                                                                        \
    SKIP_WITHOUT_TOOLS("acl", "setfacl", "getfacl");                                          \
    const fs::path probe = (dir) / "probe";                                                   \
    write_file(probe, "");                                                                    \
    const bool can = set_access_list(probe, "u:" + std::to_string(UNPRIVILEGED_ID) + ":r") && \
                     ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;                 \
    fs::remove(probe);                                                                        \
    if (!can) {                                                                               \
      GTEST_SKIP() << "this file system holds no access lists or no user attributes";         \
    }                                                                                         \
  } while (false)

const std::string SHARED_LIST = "u::rw,u:65534:rw,g::r,m::rw,o::-";

// The player saves over a file of their own that they share with one more user, and that has
// an attribute of its own: the new file has both, and the same permissions.
TEST(FileAttributesTest, SaveKeepsTheAccessListAndTheAttributes) {
  TempDir dir;
  SKIP_UNLESS_THE_SYSTEM_CAN(dir.path());
  const fs::path city = dir.path() / "city.txt";
  write_file(city, OLD);
  ASSERT_EQ(::chmod(city.c_str(), 0600), 0);
  ASSERT_TRUE(set_access_list(city, SHARED_LIST));
  ASSERT_EQ(::setxattr(city.c_str(), "user.note", "kept", 4, 0), 0);
  const std::string before = access_list(city);
  ASSERT_EQ(before, "user::rw-\nuser:65534:rw-\ngroup::r--\nmask::rw-\nother::---\n\n");

  EXPECT_EQ(SaveFile::save(City(1), city.string()).error(), "");
  EXPECT_SAME_TEXT(read_file(city), NEW);
  EXPECT_EQ(access_list(city), before);
  EXPECT_EQ(status_of(city).st_mode & 07777, 0660u);
  EXPECT_EQ(extended_attribute(city, "user.note"), "kept");
}

// A folder's default list is for new files: the file that replaces one without a list gets
// none, and so gives nobody the access the default would have given.
TEST(FileAttributesTest, ReplacingFileGetsNoListFromItsFolder) {
  TempDir dir;
  SKIP_UNLESS_THE_SYSTEM_CAN(dir.path());
  const fs::path city = dir.path() / "city.txt";
  write_file(city, OLD);
  ASSERT_EQ(::chmod(city.c_str(), 0640), 0);
  ASSERT_TRUE(set_access_list(dir.path(), "d:u:1234:rw"));

  EXPECT_EQ(SaveFile::save(City(1), city.string()).error(), "");
  EXPECT_SAME_TEXT(read_file(city), NEW);
  EXPECT_EQ(access_list(city), "user::rw-\ngroup::r--\nother::---\n\n");
  EXPECT_EQ(status_of(city).st_mode & 07777, 0640u);

  // A new name is made as any program makes a file, and gets the folder's default.
  const fs::path fresh = dir.path() / "new.txt";
  EXPECT_EQ(SaveFile::save(City(1), fresh.string()).error(), "");
  EXPECT_NE(access_list(fresh).find("user:1234:rw-\n"), std::string::npos) << access_list(fresh);
}

// A player saves over root's file that they may write, in a folder of their own. The new file
// is theirs and in their own group, which the old group's permissions must not reach: the
// owning group keeps no more than "other" had, with a list or without.
TEST(FileAttributesTest, GroupThatCannotBeKeptGainsNothing) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can make this case";
  }
  TempDir dir;
  SKIP_UNLESS_THE_SYSTEM_CAN(dir.path());
  const fs::path listed = dir.path() / "listed.txt";
  const fs::path plain = dir.path() / "plain.txt";
  write_file(listed, OLD);
  write_file(plain, OLD);
  ASSERT_EQ(::chmod(listed.c_str(), 0600), 0);
  ASSERT_TRUE(set_access_list(listed, SHARED_LIST));
  ASSERT_EQ(::chmod(plain.c_str(), 0662), 0);  // the group may read, everyone may write
  ASSERT_EQ(::chown(dir.path().c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID), 0);

  const std::optional<std::string> reasons = run_in_child([&]() -> std::optional<std::string> {
    if (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_ID) != 0 ||
        ::setuid(UNPRIVILEGED_ID) != 0) {
      return std::nullopt;
    }
    return SaveFile::save(City(1), listed.string()).error() + "," +
           SaveFile::save(City(1), plain.string()).error();
  });
  ASSERT_TRUE(reasons) << "the unprivileged child failed";
  EXPECT_EQ(*reasons, ",");
  for (const fs::path& file : {listed, plain}) {
    EXPECT_SAME_TEXT(read_file(file), NEW);
    EXPECT_EQ(status_of(file).st_uid, UNPRIVILEGED_ID);
    EXPECT_EQ(status_of(file).st_gid, UNPRIVILEGED_ID);
  }
  EXPECT_EQ(access_list(listed),
            "user::rw-\nuser:65534:rw-\ngroup::---\nmask::rw-\nother::---\n\n");
  EXPECT_EQ(status_of(plain).st_mode & 07777, 0622u);
}

// What the unit reads: the list apart from the other attributes, and nothing of a plain file.
TEST(FileAttributesTest, ReadsTheListApart) {
  TempDir dir;
  SKIP_UNLESS_THE_SYSTEM_CAN(dir.path());
  const fs::path plain = dir.path() / "plain.txt";
  const fs::path listed = dir.path() / "listed.txt";
  write_file(plain, OLD);
  write_file(listed, OLD);
  ASSERT_TRUE(set_access_list(listed, SHARED_LIST));
  for (const auto& [path, has_list] : {std::pair{plain, false}, std::pair{listed, true}}) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Result<FileAttributes> attributes = FileAttributes::read(fd);
    ::close(fd);
    ASSERT_TRUE(attributes) << attributes.error();
    EXPECT_EQ(attributes.value().has_access_list(), has_list) << path;
  }
}

}  // namespace
