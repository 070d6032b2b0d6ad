// The save a game makes of its city as it ends against the player's will: the names it picks,
// that it never writes over a file, not even one that appears at the last moment, and that the
// file holds what the player's own save would have written, with the access that save would
// give. The last moment is reached through a wrapper of renameat2 that the linker puts in place
// of the system's in this test alone (-Wl,--wrap): it can plant a file at the name, or say the
// file system has no such rename. A wrapper of unlinkat can refuse to remove the temporary name
// that the file is then linked from.

#include "EmergencySave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ChildProcess.h"
#include "LargeText.h"
#include "SaveFile.h"
#include "SignalChain.h"
#include "SmallCity.h"
#include "TempDir.h"
#include "Tools.h"

namespace {

// What the wrapper does on the next renameat2.
struct RenameFault {
  bool plant = false;   // a file appears at the name just before the rename
  bool refuse = false;  // the file system has no such rename (EINVAL)
  int calls = 0;
  bool keep_temporary = false;  // the temporary name cannot be removed (EPERM)
};
RenameFault fault;

const std::string PLANTED = "someone else's file\n";

}  // namespace

extern "C" {

int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned flags);

int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned flags) {
  ++fault.calls;
  if (fault.plant) {
    fault.plant = false;
    const int fd = ::openat(to_folder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const ssize_t written = ::write(fd, PLANTED.data(), PLANTED.size());
      static_cast<void>(written);
      ::close(fd);
    }
  }
  if (fault.refuse) {
    errno = EINVAL;
    return -1;
  }
  return __real_renameat2(from_folder, from, to_folder, to, flags);
}

int __real_unlinkat(int folder, const char* name, int flags);

int __wrap_unlinkat(int folder, const char* name, int flags) {
  if (fault.keep_temporary && std::strncmp(name, "city-save-", 10) == 0) {
    errno = EPERM;
    return -1;
  }
  return __real_unlinkat(folder, name, flags);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using namespace small_city;

TEST(EmergencySaveTest, NamesTheFileAfterTheLastOne) {
  struct Case {
    std::string last;
    std::string first;
  };
  const Case cases[] = {
      {"", "city.save"},
      {"a.sav", "a.sav.save"},
      {"dir/a.sav", "dir/a.sav.save"},
      {"/abs/dir/a", "/abs/dir/a.save"},
      {"my city", "my city.save"},
      // Names that can only be folders: the file goes inside.
      {"dir/", "dir/city.save"},
      {"/", "/city.save"},
      {".", "./city.save"},
      {"dir/..", "dir/../city.save"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmergencySave::first_name(c.last), c.first) << '"' << c.last << '"';
  }
  EXPECT_EQ(EmergencySave::numbered("a.sav.save", 0), "a.sav.save");
  EXPECT_EQ(EmergencySave::numbered("a.sav.save", 1), "a.sav.save.1");
  EXPECT_EQ(EmergencySave::numbered("a.sav.save", EmergencySave::MAX_NUMBER), "a.sav.save.100");
}

// Each test plays in a folder of its own, which is the current one, as the game's is.
class EmergencySaveInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(dir.path());
    fault = RenameFault{};
  }
  void TearDown() override {
    fs::current_path(previous);
    fault = RenameFault{};
  }

  // Every name in the folder, and none of them a temporary file.
  std::set<std::string> names() const {
    std::set<std::string> found = dir.names();
    for (const std::string& name : found) {
      EXPECT_EQ(name.find("city-save-"), std::string::npos) << "left behind: " << name;
    }
    return found;
  }

  TempDir dir;
  fs::path previous;
  const std::unique_ptr<City> city =
      SmallCity::make(10, {{2, 5, HOUSE, 6}, {2, 4, CLINIC}, {7, 7, GOLD}}, 75, 3);
  const std::string text = SaveFile::text(*city);
};

TEST_F(EmergencySaveInFolder, WritesWhatASaveWouldWrite) {
  fs::create_directory("dir");
  fs::create_directory("folder");
  struct Case {
    std::string last;
    std::string saved_to;
  };
  const Case cases[] = {
      {"", "city.save"},
      {"a.sav", "a.sav.save"},
      {"dir/a.sav", "dir/a.sav.save"},
      {dir.file("b.sav"), dir.file("b.sav.save")},
      {"folder/", "folder/city.save"},
      // A folder's own name gives a file beside it.
      {"folder", "folder.save"},
  };
  for (const Case& c : cases) {
    const EmergencySave::Outcome outcome = EmergencySave::write(*city, c.last);
    EXPECT_EQ(outcome.saved_to, c.saved_to) << '"' << c.last << '"';
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    EXPECT_SAME_TEXT(read_file(c.saved_to), text) << c.saved_to;
    EXPECT_EQ(EmergencySave::report(outcome), "city: the city was saved to " + c.saved_to + "\n");
  }
  EXPECT_EQ(names(), (std::set<std::string>{"a.sav.save", "b.sav.save", "city.save", "dir",
                                            "folder", "folder.save"}));
}

TEST_F(EmergencySaveInFolder, PassesOverTakenNames) {
  write_file("a.sav.save", "older\n");
  // A link that leads nowhere is taken too: nothing is written through it.
  fs::create_symlink("nowhere", "a.sav.save.1");
  for (const std::string expected : {"a.sav.save.2", "a.sav.save.3"}) {
    EXPECT_EQ(EmergencySave::write(*city, "a.sav").saved_to, expected);
    EXPECT_SAME_TEXT(read_file(expected), text);
  }
  EXPECT_SAME_TEXT(read_file("a.sav.save"), "older\n");
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(names(),
            (std::set<std::string>{"a.sav.save", "a.sav.save.1", "a.sav.save.2", "a.sav.save.3"}));
}

// A file that takes the name between the look and the rename stays as it is, whether the file
// system renames without replacing or the file is linked into place.
TEST_F(EmergencySaveInFolder, LeavesAFileThatAppearsAtTheLastMoment) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "linked into place" : "renamed into place");
    const std::string last = refused ? "linked.sav" : "renamed.sav";
    fault.plant = true;
    fault.refuse = refused;
    const EmergencySave::Outcome outcome = EmergencySave::write(*city, last);
    EXPECT_EQ(outcome.saved_to, last + ".save.1");
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_SAME_TEXT(read_file(last + ".save"), PLANTED);
    EXPECT_SAME_TEXT(read_file(last + ".save.1"), text);
    EXPECT_EQ(fault.calls, 2);
    fault.calls = 0;
  }
  EXPECT_EQ(names(), (std::set<std::string>{"linked.sav.save", "linked.sav.save.1",
                                            "renamed.sav.save", "renamed.sav.save.1"}));
}

TEST_F(EmergencySaveInFolder, NewFileRefusesATakenName) {
  write_file("kept.sav", "kept\n");
  const Result<std::optional<std::string>> saved = SaveFile::save_new(*city, "kept.sav");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "file exists");
  EXPECT_EQ(saved.failure().error_number, EEXIST);
  EXPECT_SAME_TEXT(read_file("kept.sav"), "kept\n");
  EXPECT_EQ(names(), std::set<std::string>{"kept.sav"});
}

// A folder that cannot take the file sends it to the current folder, and the player is told why.
TEST_F(EmergencySaveInFolder, FallsBackOnTheCurrentFolder) {
  const std::string too_long(NAME_MAX - 4, 'x');
  struct Case {
    std::string last;
    std::string failure;
  };
  const Case cases[] = {
      {"gone/a.sav", "gone/a.sav.save: no such file or directory"},
      {too_long, too_long + ".save: file name too long"},
  };
  for (const Case& c : cases) {
    fs::remove("city.save");
    const EmergencySave::Outcome outcome = EmergencySave::write(*city, c.last);
    EXPECT_EQ(outcome.saved_to, "city.save");
    EXPECT_SAME_TEXT(read_file("city.save"), text);
    EXPECT_EQ(EmergencySave::report(outcome), "city: the city could not be saved to " + c.failure +
                                                  "\ncity: the city was saved to city.save\n");
  }
  EXPECT_EQ(names(), std::set<std::string>{"city.save"});
}

// The last number is tried too: only when it is taken is the folder given up.
TEST_F(EmergencySaveInFolder, TriesEveryNumberUpToTheLast) {
  for (int number = 0; number < EmergencySave::MAX_NUMBER; ++number) {
    write_file(EmergencySave::numbered("a.sav.save", number), "taken\n");
  }
  const EmergencySave::Outcome outcome = EmergencySave::write(*city, "a.sav");
  EXPECT_EQ(outcome.saved_to, "a.sav.save.100");
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_SAME_TEXT(read_file("a.sav.save.100"), text);
}

// The file takes the permissions of the file the city came from, as the player's save over it
// would: a private city stays private whatever the umask. A city with no file, or whose file has
// gone, gets those of any new file.
TEST_F(EmergencySaveInFolder, KeepsTheAccessOfTheCitysFile) {
  const mode_t umask_before = ::umask(022);
  struct Case {
    std::string last;
    mode_t mode;  // of the file the city came from; 0 for none there
    mode_t expected;
  };
  const Case cases[] = {
      {"private.sav", 0600, 0600}, {"group.sav", 0640, 0640}, {"read-only.sav", 0444, 0444},
      {"wide.sav", 0666, 0666},    {"gone.sav", 0, 0644},     {"", 0, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    if (c.mode != 0) {
      write_file(c.last, "older\n");
      ASSERT_EQ(::chmod(c.last.c_str(), c.mode), 0);
    }
    const EmergencySave::Outcome outcome = EmergencySave::write(*city, c.last);
    ASSERT_FALSE(outcome.saved_to.empty());
    struct stat saved {};
    ASSERT_EQ(::stat(outcome.saved_to.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, c.expected);
    EXPECT_SAME_TEXT(read_file(outcome.saved_to), text);
  }
  ::umask(umask_before);
}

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

// Owner, group, access list and attributes too, as the player's save keeps them. Only root may
// give a file another owner; setfacl and getfacl (package acl) set and show the lists.
TEST_F(EmergencySaveInFolder, KeepsTheOwnerGroupAndAccessListAsASaveDoes) {
  SKIP_WITHOUT_TOOLS("acl", "setfacl", "getfacl");
  write_file("city.sav", "older\n");
  if (!run("setfacl -m u:65534:rw,g::r,m::rw,o::- city.sav") ||
      ::setxattr("city.sav", "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system holds no access lists or no user attributes";
  }
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("city.sav", 12345, 23456), 0);
    // A change of owner leaves the list, but clears nothing else the test set.
  }
  const EmergencySave::Outcome outcome = EmergencySave::write(*city, "city.sav");
  ASSERT_EQ(outcome.saved_to, "city.sav.save");
  struct stat before {};
  struct stat after {};
  ASSERT_EQ(::stat("city.sav", &before), 0);
  ASSERT_EQ(::stat("city.sav.save", &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (root) {
    EXPECT_EQ(after.st_uid, 12345u);
    EXPECT_EQ(after.st_gid, 23456u);
  }
  EXPECT_EQ(run("getfacl -c -n city.sav.save"), run("getfacl -c -n city.sav"));
  EXPECT_EQ(extended_attribute("city.sav.save", "user.note"), "kept");
}

// Where the file is linked into place and its temporary name cannot then be removed, the player
// is told that name, and it stays among the files that a signal ending the game removes.
TEST_F(EmergencySaveInFolder, NamesATemporaryNameThatCouldNotBeRemoved) {
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGTERM, SIG_DFL);
    SignalChain::install();
    fault.refuse = true;
    fault.keep_temporary = true;
    const EmergencySave::Outcome outcome = EmergencySave::write(*city, "a.sav");
    fault = RenameFault{};
    std::string said = EmergencySave::report(outcome);
    for (const auto& entry : fs::directory_iterator(".")) {
      said += entry.path().filename().string() + "\n";
    }
    static_cast<void>(::write(channel[1], said.data(), said.size()));
    ::close(channel[1]);
    ::raise(SIGTERM);
    ::_exit(3);
  }
  ::close(channel[1]);
  const std::string said = read_all(channel[0]);
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // The report, then the folder before the signal: the file, and its temporary name.
  const std::size_t start = said.find("city-save-");
  const std::size_t end = said.find(".tmp", start);
  ASSERT_NE(end, std::string::npos) << said;
  const std::string temporary = said.substr(start, end + 4 - start);
  const std::string report =
      "city: the city was saved to a.sav.save\n"
      "city: a second name of that file could not be removed: " +
      temporary + ": operation not permitted\n";
  ASSERT_EQ(said.substr(0, report.size()), report);
  const std::string listed = said.substr(report.size());
  EXPECT_TRUE(listed == "a.sav.save\n" + temporary + "\n" || listed == temporary + "\na.sav.save\n")
      << listed;
  EXPECT_SAME_TEXT(read_file("a.sav.save"), text);
  // The signal took the second name away.
  EXPECT_EQ(dir.names(), std::set<std::string>{"a.sav.save"});
}

TEST_F(EmergencySaveInFolder, GivesUpWhenEveryNameIsTaken) {
  for (const std::string first : {"a.sav.save", "city.save"}) {
    for (int number = 0; number <= EmergencySave::MAX_NUMBER; ++number) {
      write_file(EmergencySave::numbered(first, number), "taken\n");
    }
  }
  const EmergencySave::Outcome outcome = EmergencySave::write(*city, "a.sav");
  EXPECT_EQ(outcome.saved_to, "");
  EXPECT_EQ(EmergencySave::report(outcome),
            "city: the city could not be saved to a.sav.save: it and the next 100 numbered "
            "names are taken\n"
            "city: the city could not be saved to city.save: it and the next 100 numbered names "
            "are taken\n");
  EXPECT_EQ(fault.calls, 0);
  for (const std::string& name : names()) {
    EXPECT_SAME_TEXT(read_file(name), "taken\n") << name;
  }
}

}  // namespace
