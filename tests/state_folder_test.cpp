// The player's state folder: where it is, how it is made private, which folders are refused
// and why, and the files in it (private, never through a link, replaced whole).

#include "StateFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "AppendFile.h"
#include "ChildProcess.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// Used both as a user id and as a group id: root gives folders to it with chown, and a child
// becomes it with setgid and setuid.
constexpr uid_t NOBODY = 65534;

// lstat looks at the entry itself, so a symbolic link would give its own mode and not its
// target's. The mask drops the file type but keeps the sticky and set-id bits: a folder's 040700
// becomes 0700. When lstat fails, the test is marked failed and the zeroed status gives 0.
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(StateFolderTest, IsFoundFromTheEnvironment) {
  struct Case {
    const char* state_home;
    const char* home;
    const char* path;
  };
  // The two values are passed in as arguments, so the process's environment stays untouched; a
  // null pointer stands for a variable that is not set. A slash at the end must not be doubled: a
  // home of "/" gives "/.local/state/city".
  const Case cases[] = {
      {"/xdg/state", "/home/p", "/xdg/state/city"},
      {"/xdg/state/", "/home/p", "/xdg/state/city"},
      // A relative XDG_STATE_HOME is no place: the default instead.
      {"state", "/home/p", "/home/p/.local/state/city"},
      {"", "/home/p", "/home/p/.local/state/city"},
      {nullptr, "/home/p/", "/home/p/.local/state/city"},
      {nullptr, "/", "/.local/state/city"},
  };
  for (const Case& test : cases) {
    const Result<std::string> path = StateFolder::path_from(test.state_home, test.home);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path.value(), test.path) << (test.state_home ? test.state_home : "(unset)");
  }
  // Without HOME, the user database's home folder.
  const Result<std::string> from_database = StateFolder::path_from(nullptr, nullptr);
  // The lookup may fail, as for a user without an entry in the database, so a failure is accepted
  // here and only a path that was found is checked.
  if (from_database) {
    EXPECT_TRUE(from_database.value().ends_with("/.local/state/city"));
    EXPECT_EQ(from_database.value()[0], '/');
  }
}

TEST(StateFolderTest, IsMadeWithTheFoldersBeforeItEachPrivate) {
  TempDir dir;
  const fs::path path = dir.path() / "home" / ".local" / "state" / "city";
  const Result<StateFolder> folder = StateFolder::open(path.string());
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(folder.value().path(), path.string());
  for (const fs::path& made : {dir.path() / "home", dir.path() / "home" / ".local", path}) {
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(mode_of(made), 0700u) << made;
  }
  // Opened again as it is.
  EXPECT_TRUE(StateFolder::open(path.string()));
}

// Places that others could fill or read are refused, each with its reason, and left as they
// are; one that others may only read is made the player's alone.
TEST(StateFolderTest, RefusesAFolderOthersCouldUse) {
  // `make` puts the obstacle at the path that is then opened, and `reason` is the exact error text
  // expected.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"a link to a private folder",
       [](const fs::path& path) {
         fs::create_directory(path.string() + ".real");
         ::chmod((path.string() + ".real").c_str(), 0700);
         // The link's target is relative, so it is resolved from the link's own folder and reaches
         // "city.real" beside it. That target is a private folder of the player's, which leaves
         // the link itself as the only ground for refusal.
         fs::create_directory_symlink(path.filename().string() + ".real", path);
       },
       "it is a symbolic link"},
      {"a dangling link", [](const fs::path& path) { fs::create_symlink("nowhere", path); },
       "it is a symbolic link"},
      {"a file", [](const fs::path& path) { write_file(path, "x"); }, "it is not a folder"},
      {"a folder anyone may write in",
       [](const fs::path& path) {
         // The mode is set by a separate chmod because the umask cuts the mode of a new folder:
         // with a umask of 022, 0777 would come out as 0755 and the case would test something
         // else.
         fs::create_directory(path);
         ::chmod(path.c_str(), 0777);
       },
       "others may write in it (its mode is 0777)"},
      {"a folder its group may write in",
       [](const fs::path& path) {
         fs::create_directory(path);
         ::chmod(path.c_str(), 0770);
       },
       "others may write in it (its mode is 0770)"},
      {"a sticky folder anyone may write in",
       [](const fs::path& path) {
         // The sticky bit only limits who may delete or rename entries; others can still add their
         // own, so the folder is refused like the one with 0777. The reason shows the bit as the
         // leading 1.
         fs::create_directory(path);
         ::chmod(path.c_str(), 01777);
       },
       "others may write in it (its mode is 1777)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TempDir dir;
    const fs::path path = dir.path() / "city";
    test.make(path);
    // Only the names directly in the temporary folder are compared, which is enough to show that
    // nothing was removed, renamed or added beside the path.
    const std::set<std::string> before = dir.names();
    const Result<StateFolder> folder = StateFolder::open(path.string());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), test.reason);
    EXPECT_EQ(dir.names(), before);
  }
}

TEST(StateFolderTest, RefusesAnotherUsersFolder) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a folder to another user";
  }
  TempDir dir;
  const fs::path path = dir.path() / "city";
  fs::create_directory(path);
  ::chmod(path.c_str(), 0700);
  // The mode is already 0700, so the owner is the only thing left to object to. Root could use the
  // folder regardless, so the refusal has to come from comparing owners.
  ASSERT_EQ(::chown(path.c_str(), NOBODY, NOBODY), 0);
  const Result<StateFolder> folder = StateFolder::open(path.string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "it belongs to another user");
}

TEST(StateFolderTest, MakesAFolderOthersMayReadPrivate) {
  // None of these modes has a write bit for group or others (mode & 022 is 0), which would mean
  // refusal instead. The last, 0701, lets others only pass through, and even that must go. A
  // failure message shows the mode in decimal: 0755 appears as 493.
  for (const mode_t mode : {0755, 0750, 0701}) {
    TempDir dir;
    const fs::path path = dir.path() / "city";
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
    ASSERT_TRUE(StateFolder::open(path.string())) << mode;
    EXPECT_EQ(mode_of(path), 0700u) << mode;
  }
}

// A folder the player cannot write in opens, and says why at the first file. Root may write
// anywhere: the player is then another user, in a child.
TEST(StateFolderTest, AFolderThatTakesNoFileSaysWhy) {
  TempDir dir;
  const fs::path path = dir.path() / "city";
  fs::create_directory(path);
  ::chmod(path.c_str(), 0500);
  const bool as_root = ::geteuid() == 0;
  // The other user must be able to pass through the temporary folder to reach the path, and must
  // own the folder there, or opening it would already be refused for its owner.
  if (as_root) {
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(::chown(path.c_str(), NOBODY, NOBODY), 0);
  }
  // Changing user cannot be undone, so it happens in a child. The child hands back text for the
  // parent to check, since a failed expectation recorded in the child would not reach the parent's
  // results.
  const std::optional<std::string> reason = run_in_child([&]() -> std::optional<std::string> {
    // The group has to change first: after setuid the process no longer has the right to change
    // it.
    if (as_root && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) {
      return std::nullopt;
    }
    Result<StateFolder> folder = StateFolder::open(path.string());
    if (!folder) {
      // The prefix tells a refusal to open from the failure expected later, at the first file.
      return "open: " + folder.error();
    }
    const Result<AppendFile> created = folder.value().create("a.journal");
    return created ? "created" : created.error();
  });
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(*reason, "permission denied");
}

TEST(StateFolderTest, ItsFilesArePrivateAndNeverReachedThroughALink) {
  TempDir dir;
  Result<StateFolder> opened = StateFolder::open((dir.path() / "city").string());
  ASSERT_TRUE(opened) << opened.error();
  const StateFolder& folder = opened.value();
  // With a umask of 0 nothing is masked away, so the 0600 checked below must come from create
  // itself. The umask belongs to the whole process and is put back before the first assertion,
  // which could leave the test early.
  const mode_t previous = ::umask(0);
  Result<AppendFile> created = folder.create("a.journal");
  ::umask(previous);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(mode_of(folder.path_of("a.journal")), 0600u);
  ASSERT_TRUE(created.value().append("one "));
  ASSERT_TRUE(created.value().append("two"));
  EXPECT_EQ(created.value().size(), 7u);
  EXPECT_TRUE(created.value().has_unsynced());
  ASSERT_TRUE(created.value().sync());
  EXPECT_FALSE(created.value().has_unsynced());
  const Result<FileText> read = folder.read("a.journal");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value().text, "one two");
  EXPECT_EQ(read.value().stamp.size, 7);

  // A name taken, by a file or a link, is never written through.
  write_file(dir.path() / "elsewhere", "theirs");
  fs::create_symlink(dir.path() / "elsewhere", folder.path_of("b.journal"));
  // One name is a regular file and the other a link to an existing file; both must fail with
  // EEXIST, the link without being followed.
  for (const char* taken : {"a.journal", "b.journal"}) {
    const Result<AppendFile> again = folder.create(taken);
    ASSERT_FALSE(again) << taken;
    EXPECT_EQ(again.failure().error_number, EEXIST);
  }
  const Result<FileText> through_link = folder.read("b.journal");
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error(), "it is a symbolic link");
  EXPECT_EQ(read_file(dir.path() / "elsewhere"), "theirs");

  // The link is listed too, because names are chosen by their ending and not by what they refer
  // to. The comparison uses a set, so the order of the list does not matter.
  const Result<std::vector<std::string>> journals = folder.names_ending(".journal");
  ASSERT_TRUE(journals);
  EXPECT_EQ(std::set<std::string>(journals.value().begin(), journals.value().end()),
            (std::set<std::string>{"a.journal", "b.journal"}));
}

TEST(StateFolderTest, ReplacesAFileWhole) {
  TempDir dir;
  Result<StateFolder> opened = StateFolder::open((dir.path() / "city").string());
  ASSERT_TRUE(opened) << opened.error();
  const StateFolder& folder = opened.value();
  // The first round creates the file and the second replaces it with a much longer one. Each
  // content is passed as two pieces, "fir" and "st" for the first, so they must be joined in
  // order.
  for (const std::string& content : {std::string("first"), std::string(200000, 's')}) {
    const std::string_view pieces[] = {std::string_view(content).substr(0, 3),
                                       std::string_view(content).substr(3)};
    ASSERT_TRUE(folder.replace("a.story", pieces));
    EXPECT_EQ(read_file(folder.path_of("a.story")), content);
    EXPECT_EQ(mode_of(folder.path_of("a.story")), 0600u);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"city"}));
  }
  // A helper file left behind by a replacement would show up here next to "a.story".
  const Result<std::vector<std::string>> names = folder.names_ending("");
  ASSERT_TRUE(names);
  EXPECT_EQ(names.value(), std::vector<std::string>{"a.story"});
}

// A piece that the file cannot take whole (here past a limit on the file's size) is taken back:
// the file ends with the pieces before it, and takes the next one that fits.
TEST(AppendFileTest, APieceThatDoesNotFitIsTakenBack) {
  TempDir dir;
  const std::optional<std::string> result =
      run_with_file_size_limit(100, [&]() -> std::optional<std::string> {
        const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        Result<AppendFile> file = AppendFile::create(folder, "a", 0600);
        if (!file) {
          return file.error();
        }
        std::string said;
        // The first 60 bytes fit under the limit of 100. The next 60 would reach 120, so at most
        // 40 of them can be written before the failure, and those must go again. Only then does
        // the 30 fit, ending at 90; with the 40 left in place the file would already be full.
        for (const std::size_t size : {60, 60, 30}) {
          const Result<void> appended = file.value().append(std::string(size, 'x'));
          said += appended ? "ok " : appended.error() + " ";
        }
        return said + std::to_string(file.value().size());
      });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "ok file too large ok 90");
  // The size in the text is what the object in the child believed; reading the file here checks
  // what is really on disk.
  EXPECT_EQ(read_file(dir.path() / "a"), std::string(90, 'x'));
}

}  // namespace
