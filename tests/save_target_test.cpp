// Every kind of name a player can save to: what the save answers, and what is on the disk
// afterwards. No case may leave a temporary file behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "AtomicFile.h"
#include "ChildProcess.h"
#include "City.h"
#include "SaveFile.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// Who the case needs the tests to run as. A case for an unprivileged player runs, when the tests
// run as root, in a child that has given up root.
enum class Runs { ANYWHERE, AS_ROOT, UNPRIVILEGED };

constexpr uid_t UNPRIVILEGED_ID = 65534;
const std::string OLD = "old save\n";
// What every case saves.
const std::string NEW = SaveFile::text(City(1));
const std::string LONGEST_NAME = std::string(251, 'c') + ".txt";  // 255 bytes

struct SaveTarget {
  const char* name;
  Runs runs;
  // Prepares the folder and gives the name to save to; nullopt when this system cannot make
  // what the case needs.
  std::function<std::optional<std::string>(const fs::path& dir)> setup;
  // Empty when the save must succeed.
  std::string reason;
  // The folder afterwards.
  std::function<void(const fs::path& dir)> check;
};

void PrintTo(const SaveTarget& target, std::ostream* out) {
  *out << target.name;
}

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
  return status;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    found.insert(entry.path().filename().string());
  }
  return found;
}

// Names anywhere below the folder that look like a save's temporary file.
std::set<std::string> temporary_files(const fs::path& dir) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(AtomicFile::TEMPORARY_PREFIX, 0) == 0) {
      found.insert(entry.path().string());
    }
  }
  return found;
}

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string old_file(const fs::path& dir, const std::string& name, mode_t mode = 0644) {
  write_file(dir / name, OLD);
  fs::permissions(dir / name, static_cast<fs::perms>(mode));
  return (dir / name).string();
}

void expect_link(const fs::path& link, const fs::path& target) {
  EXPECT_TRUE(fs::is_symlink(link)) << link;
  EXPECT_EQ(fs::read_symlink(link), target);
}

// Runs the setup and the save as an unprivileged user, in the folder, which becomes theirs.
// Gives the save's answer, or nullopt when the child failed.
std::optional<std::string> save_unprivileged(const SaveTarget& target, const fs::path& dir) {
  if (::chown(dir.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0) {
    return std::nullopt;
  }
  return run_in_child([&]() -> std::optional<std::string> {
    // Entered while still root: the folders above it may be closed to others.
    if (::chdir(dir.c_str()) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(UNPRIVILEGED_ID) != 0 || ::setuid(UNPRIVILEGED_ID) != 0) {
      return std::nullopt;
    }
    const std::optional<std::string> name = target.setup(".");
    if (!name) {
      return std::nullopt;
    }
    return SaveFile::save(City(1), *name).error();
  });
}

class SaveTargetTest : public testing::TestWithParam<SaveTarget> {};

TEST_P(SaveTargetTest, AnswersAndLeavesTheDiskAsExpected) {
  const SaveTarget& target = GetParam();
  const bool root = ::geteuid() == 0;
  if (target.runs == Runs::AS_ROOT && !root) {
    GTEST_SKIP() << "only root can make this case";
  }
  TempDir dir;
  std::optional<std::string> reason;
  if (target.runs == Runs::UNPRIVILEGED && root) {
    reason = save_unprivileged(target, dir.path());
    ASSERT_TRUE(reason) << "the unprivileged child failed";
  } else {
    const std::optional<std::string> name = target.setup(dir.path());
    if (!name) {
      GTEST_SKIP() << "this system cannot make the case";
    }
    reason = SaveFile::save(City(1), *name).error();
  }
  EXPECT_EQ(*reason, target.reason);
  target.check(dir.path());
  EXPECT_EQ(temporary_files(dir.path()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveTargetTest,
    testing::Values(
        SaveTarget{"RegularFile", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, "city.txt"); }, "",
                   [](const fs::path& dir) {
                     EXPECT_EQ(read_file(dir / "city.txt"), NEW);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        // The file the link names gets the new content; the link stays as it was.
        SaveTarget{"Symlink", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     old_file(dir, "real.txt");
                     fs::create_symlink("real.txt", dir / "link.txt");
                     return (dir / "link.txt").string();
                   },
                   "",
                   [](const fs::path& dir) {
                     expect_link(dir / "link.txt", "real.txt");
                     EXPECT_EQ(read_file(dir / "real.txt"), NEW);
                     EXPECT_EQ(names_in(dir), (std::set<std::string>{"link.txt", "real.txt"}));
                   }},
        // Each relative link is read from its own folder, and the file is replaced in its own.
        SaveTarget{"SymlinkChainIntoAnotherFolder", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "sub");
                     old_file(dir / "sub", "real.txt");
                     fs::create_symlink("real.txt", dir / "sub" / "inner.txt");
                     fs::create_symlink("sub/inner.txt", dir / "link.txt");
                     return (dir / "link.txt").string();
                   },
                   "",
                   [](const fs::path& dir) {
                     expect_link(dir / "link.txt", "sub/inner.txt");
                     expect_link(dir / "sub" / "inner.txt", "real.txt");
                     EXPECT_EQ(read_file(dir / "sub" / "real.txt"), NEW);
                     EXPECT_EQ(names_in(dir), (std::set<std::string>{"link.txt", "sub"}));
                   }},
        // A dangling link creates the file it names, with the permissions a new file gets.
        SaveTarget{"DanglingSymlink", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_symlink("new.txt", dir / "link.txt");
                     return (dir / "link.txt").string();
                   },
                   "",
                   [](const fs::path& dir) {
                     expect_link(dir / "link.txt", "new.txt");
                     EXPECT_EQ(read_file(dir / "new.txt"), NEW);
                     EXPECT_EQ(status_of(dir / "new.txt").st_mode & 07777, 0666 & ~current_umask());
                   }},
        SaveTarget{"SymlinkLoop", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_symlink("b", dir / "a");
                     fs::create_symlink("a", dir / "b");
                     return (dir / "a").string();
                   },
                   "too many levels of symbolic links",
                   [](const fs::path& dir) {
                     expect_link(dir / "a", "b");
                     expect_link(dir / "b", "a");
                     EXPECT_EQ(names_in(dir), (std::set<std::string>{"a", "b"}));
                   }},
        SaveTarget{"NamedPipe", Runs::ANYWHERE,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     if (::mkfifo((dir / "pipe").c_str(), 0644) != 0) {
                       return std::nullopt;
                     }
                     return (dir / "pipe").string();
                   },
                   "it is a named pipe",
                   [](const fs::path& dir) {
                     EXPECT_TRUE(S_ISFIFO(status_of(dir / "pipe").st_mode));
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"pipe"});
                   }},
        // A null device of its own, made in the folder: the system's is never touched.
        SaveTarget{"Device", Runs::AS_ROOT,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                       return std::nullopt;
                     }
                     return (dir / "null").string();
                   },
                   "it is a device",
                   [](const fs::path& dir) {
                     const struct stat status = status_of(dir / "null");
                     EXPECT_TRUE(S_ISCHR(status.st_mode));
                     EXPECT_EQ(status.st_rdev, makedev(1, 3));
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"null"});
                   }},
        SaveTarget{"Directory", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "folder");
                     old_file(dir / "folder", "inside.txt");
                     return (dir / "folder").string();
                   },
                   "it is a directory",
                   [](const fs::path& dir) {
                     EXPECT_TRUE(fs::is_directory(dir / "folder"));
                     EXPECT_EQ(names_in(dir / "folder"), std::set<std::string>{"inside.txt"});
                     EXPECT_EQ(read_file(dir / "folder" / "inside.txt"), OLD);
                   }},
        SaveTarget{"SymlinkToDirectory", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "folder");
                     fs::create_symlink("folder", dir / "link");
                     return (dir / "link").string();
                   },
                   "it is a directory",
                   [](const fs::path& dir) {
                     expect_link(dir / "link", "folder");
                     EXPECT_EQ(names_in(dir / "folder"), std::set<std::string>{});
                   }},
        SaveTarget{"Socket", Runs::ANYWHERE,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     const std::string path = (dir / "socket").string();
                     sockaddr_un address{};
                     address.sun_family = AF_UNIX;
                     if (path.size() >= sizeof address.sun_path) {
                       return std::nullopt;
                     }
                     std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                     const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                     const bool bound =
                         fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                                           sizeof address) == 0;
                     if (fd >= 0) {
                       ::close(fd);
                     }
                     return bound ? std::optional(path) : std::nullopt;
                   },
                   "it is a socket",
                   [](const fs::path& dir) {
                     EXPECT_TRUE(S_ISSOCK(status_of(dir / "socket").st_mode));
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"socket"});
                   }},
        // Refused as a plain write would refuse it, although the folder would take a new file.
        SaveTarget{"ReadOnlyFile", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) { return old_file(dir, "city.txt", 0444); },
                   "permission denied",
                   [](const fs::path& dir) {
                     EXPECT_EQ(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(status_of(dir / "city.txt").st_mode & 07777, 0444u);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        // The file may be written, but no temporary file can be made beside it.
        SaveTarget{"FileInReadOnlyFolder", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "sub");
                     const std::string name = old_file(dir / "sub", "city.txt");
                     fs::permissions(dir / "sub", static_cast<fs::perms>(0555));
                     return name;
                   },
                   "permission denied",
                   [](const fs::path& dir) {
                     fs::permissions(dir / "sub", static_cast<fs::perms>(0755));
                     EXPECT_EQ(read_file(dir / "sub" / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir / "sub"), std::set<std::string>{"city.txt"});
                   }},
        // Root saving over a player's file leaves it the player's.
        SaveTarget{"AnotherUsersFile", Runs::AS_ROOT,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     const std::string name = old_file(dir, "city.txt", 0640);
                     if (::chown(name.c_str(), 1234, 5678) != 0) {
                       return std::nullopt;
                     }
                     return name;
                   },
                   "",
                   [](const fs::path& dir) {
                     const struct stat status = status_of(dir / "city.txt");
                     EXPECT_EQ(status.st_uid, 1234u);
                     EXPECT_EQ(status.st_gid, 5678u);
                     EXPECT_EQ(status.st_mode & 07777, 0640u);
                     EXPECT_EQ(read_file(dir / "city.txt"), NEW);
                   }},
        SaveTarget{"SpecialPermissionBitsDropped", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, "city.txt", 07755); }, "",
                   [](const fs::path& dir) {
                     EXPECT_EQ(status_of(dir / "city.txt").st_mode & 07777, 0755u);
                     EXPECT_EQ(read_file(dir / "city.txt"), NEW);
                   }},
        SaveTarget{"LongestName", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, LONGEST_NAME); }, "",
                   [](const fs::path& dir) {
                     EXPECT_EQ(read_file(dir / LONGEST_NAME), NEW);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{LONGEST_NAME});
                   }},
        SaveTarget{"NameTooLong", Runs::ANYWHERE,
                   [](const fs::path& dir) { return (dir / (LONGEST_NAME + "x")).string(); },
                   "file name too long",
                   [](const fs::path& dir) { EXPECT_EQ(names_in(dir), std::set<std::string>{}); }},
        SaveTarget{"MissingFolder", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     old_file(dir, "city.txt");
                     return (dir / "missing" / "city.txt").string();
                   },
                   "no such file or directory",
                   [](const fs::path& dir) {
                     EXPECT_EQ(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        SaveTarget{"FileAsFolder", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     old_file(dir, "city.txt");
                     return (dir / "city.txt" / "inner.txt").string();
                   },
                   "not a directory",
                   [](const fs::path& dir) {
                     EXPECT_EQ(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        SaveTarget{"EmptyName", Runs::ANYWHERE,
                   [](const fs::path&) { return std::optional<std::string>(""); },
                   "no such file or directory", [](const fs::path&) {}},
        // The rename gives the name a new file: the other name keeps the old content.
        SaveTarget{"HardLinkedFile", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     const std::string name = old_file(dir, "city.txt");
                     fs::create_hard_link(name, dir / "other.txt");
                     return name;
                   },
                   "",
                   [](const fs::path& dir) {
                     EXPECT_EQ(read_file(dir / "city.txt"), NEW);
                     EXPECT_EQ(read_file(dir / "other.txt"), OLD);
                     EXPECT_EQ(status_of(dir / "city.txt").st_nlink, 1u);
                     EXPECT_EQ(status_of(dir / "other.txt").st_nlink, 1u);
                   }}),
    [](const testing::TestParamInfo<SaveTarget>& info) { return std::string(info.param.name); });

}  // namespace
