// Which file a name leads to, as a save finds it: the same file by any of its names (a path with
// "./" in it, a symlink, a second hard link), another file, a name with no file yet, one the save
// refuses; and a file that changed since it was looked at, by its size or its time.

#include "FileIdentity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

// A folder with a file, a second one, a symlink and a hard link to the first, and a folder.
class FileIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    write_file(folder.file("city.sav"), "10\n");
    write_file(folder.file("other.sav"), "10\n");
    std::filesystem::create_symlink("city.sav", folder.file("link.sav"));
    std::filesystem::create_hard_link(folder.file("city.sav"), folder.file("hard.sav"));
    std::filesystem::create_directory(folder.file("folder"));
  }

  const TempDir folder;
};

TEST_F(FileIdentityTest, FindsTheFileANameLeadsTo) {
  EXPECT_FALSE(FileIdentity::of(folder.file("new.sav"))) << "no file yet";
  EXPECT_FALSE(FileIdentity::of(folder.file("folder"))) << "the save refuses a folder";
  EXPECT_FALSE(FileIdentity::of(folder.file("none/city.sav"))) << "no such folder";
  const std::optional<FileIdentity> city = FileIdentity::of(folder.file("city.sav"));
  ASSERT_TRUE(city);
  for (const char* name :
       {"city.sav", "./city.sav", "link.sav", "hard.sav", "folder/../city.sav"}) {
    const std::optional<FileIdentity> found = FileIdentity::of(folder.file(name));
    ASSERT_TRUE(found) << name;
    EXPECT_TRUE(found->is_same_file(*city)) << name;
  }
  const std::optional<FileIdentity> other = FileIdentity::of(folder.file("other.sav"));
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->is_same_file(*city));
}

// The question the screen asks before a save: would it replace another file than the city's own?
TEST_F(FileIdentityTest, TellsAnotherFileFromTheCitysOwn) {
  struct Case {
    const char* name;
    const char* own;
    bool another;
  };
  for (const Case& c : {Case{"city.sav", "city.sav", false}, Case{"link.sav", "city.sav", false},
                        Case{"city.sav", "hard.sav", false}, Case{"other.sav", "city.sav", true},
                        Case{"other.sav", "", true}, Case{"other.sav", "gone.sav", true},
                        Case{"new.sav", "city.sav", false}, Case{"new.sav", "", false},
                        Case{"folder", "city.sav", false}}) {
    const std::string own = *c.own == '\0' ? "" : folder.file(c.own);
    EXPECT_EQ(FileIdentity::is_another_file(folder.file(c.name), own), c.another)
        << c.name << " over " << (own.empty() ? "no file" : c.own);
  }
}

// The file as first seen, then touched or rewritten: another modification time, or another
// size, is a change; a look again at the untouched file is none.
TEST_F(FileIdentityTest, TellsThatAFileChangedSinceItWasSeen) {
  const std::string name = folder.file("city.sav");
  const auto set_time = [&](long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  };
  set_time(1000);
  const std::optional<FileIdentity> seen = FileIdentity::of(name);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(FileIdentity::of(name)->is_unchanged(*seen));
  EXPECT_TRUE(FileIdentity::of(folder.file("link.sav"))->is_unchanged(*seen)) << "by its link";
  set_time(2000);
  EXPECT_TRUE(FileIdentity::of(name)->is_same_file(*seen));
  EXPECT_FALSE(FileIdentity::of(name)->is_unchanged(*seen)) << "another time";
  set_time(1000);
  EXPECT_TRUE(FileIdentity::of(name)->is_unchanged(*seen));
  write_file(name, "10\n1\n");
  set_time(1000);
  EXPECT_FALSE(FileIdentity::of(name)->is_unchanged(*seen)) << "another size";
  EXPECT_FALSE(FileIdentity::of(folder.file("other.sav"))->is_unchanged(*seen)) << "another file";
}

}  // namespace
