// Every kind of name a player can save to: what the save answers, and what is on the disk
// afterwards. No case may leave a temporary file behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "ChildProcess.h"
#include "City.h"
#include "LargeText.h"
#include "SaveFile.h"
#include "SaveTarget.h"
#include "StandardStreams.h"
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

struct TargetCase {
  const char* name;
  Runs runs;
  // Prepares the folder and gives the name to save to; nullopt when this system cannot make
  // what the case needs.
  std::function<std::optional<std::string>(const fs::path& dir)> setup;
  // Empty when the save must succeed.
  std::string reason;
  // The folder afterwards.
  std::function<void(const fs::path& dir)> check;
  // Prepares, as root, what the player could not make: run before `setup`, in the folder.
  std::function<bool(const fs::path& dir)> as_root = nullptr;
  // The umask the save runs under, where it matters.
  std::optional<mode_t> umask = std::nullopt;
};

void PrintTo(const TargetCase& target, std::ostream* out) {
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

// The save, under the case's umask.
std::string save_as_case_says(const TargetCase& target, const std::string& name) {
  const mode_t previous = target.umask ? ::umask(*target.umask) : current_umask();
  const std::string reason = SaveFile::save(City(1), name).error();
  ::umask(previous);
  return reason;
}

// Runs the setup and the save as an unprivileged user, in the folder, which becomes theirs.
// Gives the save's answer, or nullopt when the child failed.
std::optional<std::string> save_unprivileged(const TargetCase& target, const fs::path& dir) {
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
    return save_as_case_says(target, *name);
  });
}

// A reason may name the case's folder as "{dir}/": the folder as the name given to the save
// has it, which is "" in the unprivileged child that works inside the folder.
std::string expected_reason(const TargetCase& target, const std::string& dir) {
  std::string reason = target.reason;
  const std::size_t at = reason.find("{dir}/");
  if (at != std::string::npos) {
    reason.replace(at, 6, dir);
  }
  return reason;
}

class SaveTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(SaveTargetTest, AnswersAndLeavesTheDiskAsExpected) {
  const TargetCase& target = GetParam();
  const bool root = ::geteuid() == 0;
  if ((target.runs == Runs::AS_ROOT || target.as_root) && !root) {
    GTEST_SKIP() << "only root can make this case";
  }
  TempDir dir;
  if (target.as_root && !target.as_root(dir.path())) {
    GTEST_SKIP() << "this system cannot make the case";
  }
  std::optional<std::string> reason;
  const bool unprivileged = target.runs == Runs::UNPRIVILEGED && root;
  if (unprivileged) {
    reason = save_unprivileged(target, dir.path());
    ASSERT_TRUE(reason) << "the unprivileged child failed";
  } else {
    const std::optional<std::string> name = target.setup(dir.path());
    if (!name) {
      GTEST_SKIP() << "this system cannot make the case";
    }
    reason = save_as_case_says(target, *name);
  }
  EXPECT_EQ(*reason, expected_reason(target, unprivileged ? "" : dir.path().string() + "/"));
  target.check(dir.path());
  EXPECT_EQ(temporary_files(dir.path()), std::set<std::string>{});
}

// A folder where everyone may write and only owners may remove, as /tmp, owned by `owner`.
bool make_shared_folder(const fs::path& folder, uid_t owner) {
  return ::mkdir(folder.c_str(), 0777) == 0 && ::chmod(folder.c_str(), 01777) == 0 &&
         ::chown(folder.c_str(), owner, owner) == 0;
}

// A symlink that belongs to `owner`.
bool make_link(const std::string& text, const fs::path& link, uid_t owner) {
  return ::symlink(text.c_str(), link.c_str()) == 0 && ::lchown(link.c_str(), owner, owner) == 0;
}

constexpr uid_t OTHER_USER = 1234;

// The save through a link in a shared folder: refused when the link is someone else's, the
// link and the file it names left as they were; otherwise the file it names is replaced.
TargetCase shared_folder_link(const char* name, uid_t folder_owner, uid_t link_owner,
                              bool followed) {
  return TargetCase{name, Runs::AS_ROOT,
                    [=](const fs::path& dir) -> std::optional<std::string> {
                      old_file(dir, "real.txt");
                      if (!make_shared_folder(dir / "shared", folder_owner) ||
                          !make_link("../real.txt", dir / "shared" / "link", link_owner)) {
                        return std::nullopt;
                      }
                      return (dir / "shared" / "link").string();
                    },
                    followed ? "" : "it is another user's link in a shared folder",
                    [=](const fs::path& dir) {
                      expect_link(dir / "shared" / "link", "../real.txt");
                      EXPECT_EQ(status_of(dir / "shared" / "link").st_uid, link_owner);
                      EXPECT_SAME_TEXT(read_file(dir / "real.txt"), followed ? NEW : OLD);
                      EXPECT_EQ(names_in(dir / "shared"), std::set<std::string>{"link"});
                    }};
}

// A save through a chain of `links` symlinks, link1 to link2 and on, the last to real.txt: the
// kernel follows 40 links on a name and no more, and so does the save. The kernel's own answer
// is checked beside it.
TargetCase link_chain(const char* name, int links) {
  const bool followed = links <= 40;
  return TargetCase{name, Runs::ANYWHERE,
                    [=](const fs::path& dir) {
                      old_file(dir, "real.txt");
                      for (int i = 1; i <= links; ++i) {
                        fs::create_symlink(
                            i == links ? std::string("real.txt") : "link" + std::to_string(i + 1),
                            dir / ("link" + std::to_string(i)));
                      }
                      return (dir / "link1").string();
                    },
                    followed ? "" : "too many levels of symbolic links",
                    [=](const fs::path& dir) {
                      const int kernels = ::open((dir / "link1").c_str(), O_RDONLY | O_CLOEXEC);
                      EXPECT_EQ(kernels >= 0, followed) << "the kernel disagrees";
                      if (kernels >= 0) {
                        ::close(kernels);
                      } else {
                        EXPECT_EQ(errno, ELOOP);
                      }
                      EXPECT_SAME_TEXT(read_file(dir / "real.txt"), followed ? NEW : OLD);
                      expect_link(dir / "link1", "link2");
                      expect_link(dir / ("link" + std::to_string(links)), "real.txt");
                      EXPECT_EQ(names_in(dir).size(), static_cast<std::size_t>(links) + 1);
                    }};
}

TargetCase keeps_permissions(const char* name, mode_t mode) {
  return TargetCase{name, Runs::ANYWHERE,
                    [=](const fs::path& dir) { return old_file(dir, "city.txt", mode); }, "",
                    [=](const fs::path& dir) {
                      EXPECT_EQ(status_of(dir / "city.txt").st_mode & 07777, mode);
                      EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                    }};
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveTargetTest,
    testing::Values(
        TargetCase{"RegularFile", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, "city.txt"); }, "",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        // The file the link names gets the new content; the link stays as it was.
        TargetCase{"Symlink", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     old_file(dir, "real.txt");
                     fs::create_symlink("real.txt", dir / "link.txt");
                     return (dir / "link.txt").string();
                   },
                   "",
                   [](const fs::path& dir) {
                     expect_link(dir / "link.txt", "real.txt");
                     EXPECT_SAME_TEXT(read_file(dir / "real.txt"), NEW);
                     EXPECT_EQ(names_in(dir), (std::set<std::string>{"link.txt", "real.txt"}));
                   }},
        // Each relative link is read from its own folder, and the file is replaced in its own.
        TargetCase{"SymlinkChainIntoAnotherFolder", Runs::ANYWHERE,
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
                     EXPECT_SAME_TEXT(read_file(dir / "sub" / "real.txt"), NEW);
                     EXPECT_EQ(names_in(dir), (std::set<std::string>{"link.txt", "sub"}));
                   }},
        // A dangling link creates the file it names, with the permissions a new file gets.
        TargetCase{"DanglingSymlink", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_symlink("new.txt", dir / "link.txt");
                     return (dir / "link.txt").string();
                   },
                   "",
                   [](const fs::path& dir) {
                     expect_link(dir / "link.txt", "new.txt");
                     EXPECT_SAME_TEXT(read_file(dir / "new.txt"), NEW);
                     EXPECT_EQ(status_of(dir / "new.txt").st_mode & 07777, 0666 & ~current_umask());
                   }},
        TargetCase{"SymlinkLoop", Runs::ANYWHERE,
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
        link_chain("ChainOfFortyLinks", 40), link_chain("ChainOfFortyOneLinks", 41),
        TargetCase{"NamedPipe", Runs::ANYWHERE,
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
        TargetCase{"Device", Runs::AS_ROOT,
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
        TargetCase{"Directory", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "folder");
                     old_file(dir / "folder", "inside.txt");
                     return (dir / "folder").string();
                   },
                   "it is a directory",
                   [](const fs::path& dir) {
                     EXPECT_TRUE(fs::is_directory(dir / "folder"));
                     EXPECT_EQ(names_in(dir / "folder"), std::set<std::string>{"inside.txt"});
                     EXPECT_SAME_TEXT(read_file(dir / "folder" / "inside.txt"), OLD);
                   }},
        TargetCase{"SymlinkToDirectory", Runs::ANYWHERE,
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
        TargetCase{"Socket", Runs::ANYWHERE,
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
        TargetCase{"ReadOnlyFile", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) { return old_file(dir, "city.txt", 0444); },
                   "permission denied",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(status_of(dir / "city.txt").st_mode & 07777, 0444u);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        // The file may be written, but no temporary file can be made beside it: the folder is
        // the cause.
        TargetCase{"FileInReadOnlyFolder", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "sub");
                     const std::string name = old_file(dir / "sub", "city.txt");
                     fs::permissions(dir / "sub", static_cast<fs::perms>(0555));
                     return name;
                   },
                   "cannot create a temporary file in {dir}/sub: permission denied",
                   [](const fs::path& dir) {
                     fs::permissions(dir / "sub", static_cast<fs::perms>(0755));
                     EXPECT_SAME_TEXT(read_file(dir / "sub" / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir / "sub"), std::set<std::string>{"city.txt"});
                   }},
        // Root saving over a player's file leaves it the player's.
        TargetCase{"AnotherUsersFile", Runs::AS_ROOT,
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
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                   }},
        TargetCase{"SpecialPermissionBitsDropped", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, "city.txt", 07755); }, "",
                   [](const fs::path& dir) {
                     EXPECT_EQ(status_of(dir / "city.txt").st_mode & 07777, 0755u);
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                   }},
        TargetCase{"LongestName", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, LONGEST_NAME); }, "",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / LONGEST_NAME), NEW);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{LONGEST_NAME});
                   }},
        TargetCase{"NameTooLong", Runs::ANYWHERE,
                   [](const fs::path& dir) { return (dir / (LONGEST_NAME + "x")).string(); },
                   "file name too long",
                   [](const fs::path& dir) { EXPECT_EQ(names_in(dir), std::set<std::string>{}); }},
        // Longer than any path the system takes, whatever its parts.
        TargetCase{"PathTooLong", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     std::string name = dir.string();
                     while (name.size() < 5000) {
                       name += "/.";
                     }
                     return name + "/city.txt";
                   },
                   "file name too long",
                   [](const fs::path& dir) { EXPECT_EQ(names_in(dir), std::set<std::string>{}); }},
        TargetCase{"MissingFolder", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     old_file(dir, "city.txt");
                     return (dir / "missing" / "city.txt").string();
                   },
                   "no such file or directory",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        TargetCase{"FileAsFolder", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     old_file(dir, "city.txt");
                     return (dir / "city.txt" / "inner.txt").string();
                   },
                   "not a directory",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        TargetCase{"EmptyName", Runs::ANYWHERE,
                   [](const fs::path&) { return std::optional<std::string>(""); },
                   "no such file or directory", [](const fs::path&) {}},
        // The rename gives the name a new file: the other name keeps the old content.
        TargetCase{"HardLinkedFile", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     const std::string name = old_file(dir, "city.txt");
                     fs::create_hard_link(name, dir / "other.txt");
                     return name;
                   },
                   "",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                     EXPECT_SAME_TEXT(read_file(dir / "other.txt"), OLD);
                     EXPECT_EQ(status_of(dir / "city.txt").st_nlink, 1u);
                     EXPECT_EQ(status_of(dir / "other.txt").st_nlink, 1u);
                   }},
        TargetCase{"LongerFile", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     write_file(dir / "city.txt", std::string(20000, '9'));
                     return (dir / "city.txt").string();
                   },
                   "",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        keeps_permissions("Permissions0640", 0640), keeps_permissions("Permissions0600", 0600),
        keeps_permissions("Permissions0755", 0755),
        // A new file is made as any program makes one: the kernel applies the umask.
        TargetCase{"NewFileUnderUmask027", Runs::ANYWHERE,
                   [](const fs::path& dir) { return (dir / "city.txt").string(); }, "",
                   [](const fs::path& dir) {
                     EXPECT_EQ(status_of(dir / "city.txt").st_mode & 07777, 0640u);
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW);
                   },
                   nullptr, 027},
        TargetCase{"DirectoryWithSlash", Runs::ANYWHERE,
                   [](const fs::path& dir) {
                     fs::create_directory(dir / "folder");
                     old_file(dir / "folder", "inside.txt");
                     return (dir / "folder").string() + "/";
                   },
                   "it is a directory",
                   [](const fs::path& dir) {
                     EXPECT_EQ(names_in(dir / "folder"), std::set<std::string>{"inside.txt"});
                     EXPECT_SAME_TEXT(read_file(dir / "folder" / "inside.txt"), OLD);
                   }},
        TargetCase{"FileWithSlash", Runs::ANYWHERE,
                   [](const fs::path& dir) { return old_file(dir, "city.txt") + "/"; },
                   "not a directory",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir), std::set<std::string>{"city.txt"});
                   }},
        // The kernel's rule for links in shared folders, whether or not the system enforces it.
        shared_folder_link("OtherUsersLinkInSharedFolder", 0, OTHER_USER, false),
        shared_folder_link("OwnLinkInSharedFolder", 0, 0, true),
        shared_folder_link("FolderOwnersLinkInSharedFolder", OTHER_USER, OTHER_USER, true),
        // The rule holds for a link on the way to the file too.
        TargetCase{"OtherUsersLinkToAFolder", Runs::AS_ROOT,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     fs::create_directory(dir / "sub");
                     old_file(dir / "sub", "city.txt");
                     if (!make_shared_folder(dir / "shared", 0) ||
                         !make_link("../sub", dir / "shared" / "link", OTHER_USER)) {
                       return std::nullopt;
                     }
                     return (dir / "shared" / "link" / "city.txt").string();
                   },
                   "it is another user's link in a shared folder",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "sub" / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir / "sub"), std::set<std::string>{"city.txt"});
                   }},
        // Only a sticky folder that everyone may write is shared.
        TargetCase{"OtherUsersLinkInStickyFolderOfOne", Runs::AS_ROOT,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     old_file(dir, "real.txt");
                     if (::mkdir((dir / "sticky").c_str(), 0700) != 0 ||
                         ::chmod((dir / "sticky").c_str(), 01755) != 0 ||
                         !make_link("../real.txt", dir / "sticky" / "link", OTHER_USER)) {
                       return std::nullopt;
                     }
                     return (dir / "sticky" / "link").string();
                   },
                   "",
                   [](const fs::path& dir) { EXPECT_SAME_TEXT(read_file(dir / "real.txt"), NEW); }},
        // A player follows a link of the shared folder's owner, and no other user's.
        TargetCase{"FolderOwnersLinkForAPlayer", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     return old_file(dir, "city.txt") != ""
                                ? std::optional((dir / "shared" / "link").string())
                                : std::nullopt;
                   },
                   "",
                   [](const fs::path& dir) { EXPECT_SAME_TEXT(read_file(dir / "city.txt"), NEW); },
                   [](const fs::path& dir) {
                     return make_shared_folder(dir / "shared", 0) &&
                            make_link("../city.txt", dir / "shared" / "link", 0);
                   }},
        TargetCase{"OtherUsersLinkForAPlayer", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) -> std::optional<std::string> {
                     return old_file(dir, "city.txt") != ""
                                ? std::optional((dir / "shared" / "link").string())
                                : std::nullopt;
                   },
                   "it is another user's link in a shared folder",
                   [](const fs::path& dir) {
                     EXPECT_SAME_TEXT(read_file(dir / "city.txt"), OLD);
                     expect_link(dir / "shared" / "link", "../city.txt");
                   },
                   [](const fs::path& dir) {
                     return make_shared_folder(dir / "shared", 0) &&
                            make_link("../city.txt", dir / "shared" / "link", OTHER_USER);
                   }},
        // Another user's file that anyone may write, in a shared folder: the player may write
        // into it, but only its owner may replace it.
        TargetCase{"OtherUsersWritableFileInSharedFolder", Runs::UNPRIVILEGED,
                   [](const fs::path& dir) {
                     return std::optional((dir / "shared" / "city.txt").string());
                   },
                   "operation not permitted",
                   [](const fs::path& dir) {
                     const struct stat status = status_of(dir / "shared" / "city.txt");
                     EXPECT_EQ(status.st_uid, OTHER_USER);
                     EXPECT_EQ(status.st_mode & 07777, 0666u);
                     EXPECT_SAME_TEXT(read_file(dir / "shared" / "city.txt"), OLD);
                     EXPECT_EQ(names_in(dir / "shared"), std::set<std::string>{"city.txt"});
                   },
                   [](const fs::path& dir) {
                     return make_shared_folder(dir / "shared", 0) &&
                            !old_file(dir / "shared", "city.txt", 0666).empty() &&
                            ::chown((dir / "shared" / "city.txt").c_str(), OTHER_USER,
                                    OTHER_USER) == 0;
                   }}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The game's own streams, and other files reached through /proc.

// Every name of the game's standard input, output and error, when they are files and when they
// are pipes: each is refused, and nothing is replaced.
TEST(OwnStreamsTest, AreRefusedByEveryName) {
  for (const bool pipes : {false, true}) {
    SCOPED_TRACE(pipes ? "pipes" : "files");
    TempDir dir;
    const std::optional<std::string> reasons = run_in_child([&]() -> std::optional<std::string> {
      int streams[3];
      for (int fd = 0; fd < 3; ++fd) {
        const fs::path file = dir.path() / ("stream" + std::to_string(fd));
        write_file(file, OLD);
        int ends[2] = {-1, -1};
        streams[fd] =
            pipes ? (::pipe(ends) == 0 ? ends[fd == 0 ? 0 : 1] : -1) : ::open(file.c_str(), O_RDWR);
        if (streams[fd] < 0) {
          return std::nullopt;
        }
      }
      // Only now: the child's own output is not needed until then.
      for (int fd = 0; fd < 3; ++fd) {
        if (::dup2(streams[fd], fd) != fd) {
          return std::nullopt;
        }
      }
      fs::create_hard_link(dir.path() / "stream1", dir.path() / "hard");
      fs::create_symlink(dir.path() / "stream2", dir.path() / "soft");
      std::string said;
      for (const std::string& name : std::vector<std::string>{
               "/dev/stdin", "/dev/stdout", "/dev/stderr", "/proc/self/fd/0", "/proc/self/fd/1",
               "/proc/self/fd/2", dir.file("stream0"), dir.file("hard"), dir.file("soft")}) {
        said += SaveFile::save(City(1), name).error() + "\n";
      }
      return said;
    });
    ASSERT_TRUE(reasons) << "the child failed";
    const std::string input = "it is the game's own standard input\n";
    const std::string output = "it is the game's own standard output\n";
    const std::string error = "it is the game's own standard error\n";
    // With pipes, the files are not the streams; they are replaced by those names.
    EXPECT_EQ(*reasons, input + output + error + input + output + error +
                            (pipes ? "\n\n\n" : input + output + error));
    for (int fd = 0; fd < 3 && !pipes; ++fd) {
      EXPECT_SAME_TEXT(read_file(dir.path() / ("stream" + std::to_string(fd))), OLD);
    }
    EXPECT_EQ(temporary_files(dir.path()), std::set<std::string>{});
  }
}

// A link in /proc names an open file: what it is decides the answer, not the text the kernel
// shows for it.
TEST(OwnStreamsTest, ProcLinksToOtherFilesSayWhatTheFileIs) {
  TempDir dir;
  const fs::path kept = dir.path() / "kept.txt";
  const fs::path deleted = dir.path() / "deleted.txt";
  write_file(kept, OLD);
  write_file(deleted, OLD);
  const std::optional<std::string> reasons = run_in_child([&]() -> std::optional<std::string> {
    int ends[2];
    const int kept_fd = ::open(kept.c_str(), O_RDONLY);
    const int deleted_fd = ::open(deleted.c_str(), O_RDONLY);
    if (::pipe(ends) != 0 || kept_fd < 0 || deleted_fd < 0 || ::unlink(deleted.c_str()) != 0) {
      return std::nullopt;
    }
    const std::string fd_folder = "/proc/self/fd/";
    return SaveFile::save(City(1), fd_folder + std::to_string(ends[1])).error() + "\n" +
           SaveFile::save(City(1), fd_folder + std::to_string(deleted_fd)).error() + "\n" +
           SaveFile::save(City(1), fd_folder + std::to_string(kept_fd)).error() + "\n";
  });
  ASSERT_TRUE(reasons) << "the child failed";
  EXPECT_EQ(*reasons, "it is a pipe\nthe file it names was deleted\n\n");
  EXPECT_SAME_TEXT(read_file(kept), NEW);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"kept.txt"});
}

// A descriptor's link names the file the descriptor holds; its text is followed only where it
// leads to that file. A name removed while another hard link remains must not become a new
// file called "... (deleted)", nor replace one already called so; a file renamed since it was
// opened is reached under its new name.
TEST(OwnStreamsTest, ProcLinksAreFollowedOnlyToTheFileTheyName) {
  TempDir dir;
  const fs::path removed = dir.path() / "removed.txt";
  const fs::path other_link = dir.path() / "other-link.txt";
  const fs::path planted = dir.path() / "planted.txt";
  const fs::path moved = dir.path() / "moved.txt";
  for (const fs::path& file : {removed, planted, moved}) {
    write_file(file, OLD);
  }
  fs::create_hard_link(removed, other_link);
  fs::create_hard_link(planted, dir.path() / "planted-link.txt");
  const std::optional<std::string> reasons = run_in_child([&]() -> std::optional<std::string> {
    const int removed_fd = ::open(removed.c_str(), O_RDONLY);
    const int planted_fd = ::open(planted.c_str(), O_RDONLY);
    const int moved_fd = ::open(moved.c_str(), O_RDONLY);
    if (removed_fd < 0 || planted_fd < 0 || moved_fd < 0 || ::unlink(removed.c_str()) != 0 ||
        ::unlink(planted.c_str()) != 0) {
      return std::nullopt;
    }
    // Another file where the removed one's text now leads.
    write_file(planted.string() + " (deleted)", OLD);
    fs::rename(moved, dir.path() / "renamed.txt");
    std::string said;
    for (const std::string& name :
         {"/proc/self/fd/" + std::to_string(removed_fd), "/dev/fd/" + std::to_string(planted_fd),
          "/proc/thread-self/fd/" + std::to_string(moved_fd)}) {
      said += SaveFile::save(City(1), name).error() + "\n";
    }
    return said;
  });
  ASSERT_TRUE(reasons) << "the child failed";
  EXPECT_EQ(*reasons,
            "the file it names is no longer at the path it gives\n"
            "the path it gives leads to another file than the one it names\n\n");
  EXPECT_SAME_TEXT(read_file(other_link), OLD);
  EXPECT_SAME_TEXT(read_file(dir.path() / "planted-link.txt"), OLD);
  EXPECT_SAME_TEXT(read_file(planted.string() + " (deleted)"), OLD);
  EXPECT_SAME_TEXT(read_file(dir.path() / "renamed.txt"), NEW);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"other-link.txt", "planted-link.txt",
                                                         "planted.txt (deleted)", "renamed.txt"}));
}

// A process in a mount namespace of its own that shares the root folder, as `unshare -m`,
// systemd's private /tmp and sandboxes make one: there, a fresh file system is mounted over a
// folder of the game's. Its /proc/PID/cwd and /proc/PID/root lead where the kernel leads them,
// into that namespace's mounts: the save replaces or makes the file the kernel reaches, and the
// game's own file of the same path stays as it was.
TEST(OwnStreamsTest, ProcLinksToFoldersAreWalkedWhereTheKernelWalksThem) {
  TempDir dir;
  const fs::path shadowed = dir.path() / "shadowed";
  fs::create_directory(shadowed);
  write_file(shadowed / "city.txt", OLD);
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    ::alarm(30);
    std::string said = "y";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", shadowed.c_str(), "tmpfs", 0, nullptr) != 0 ||
        ::chdir(shadowed.c_str()) != 0) {
      said = std::strerror(errno);
    } else {
      write_file("city.txt", OLD);
    }
    static_cast<void>(::write(ready[1], said.data(), said.size()));
    ::close(ready[1]);
    char byte = 0;
    static_cast<void>(::read(done[0], &byte, 1));
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char answer[256] = {};
  const ssize_t got = ::read(ready[0], answer, sizeof answer - 1);
  ::close(ready[0]);
  const std::string proc = "/proc/" + std::to_string(child);
  std::string cwd_reason = "not tried";
  std::string root_reason = "not tried";
  std::string new_reason = "not tried";
  std::string namespace_file;
  const bool made = got == 1 && answer[0] == 'y';
  if (made) {
    cwd_reason = SaveFile::save(City(1), proc + "/cwd/city.txt").error();
    namespace_file = read_file(proc + "/cwd/city.txt");
    write_file(proc + "/cwd/city.txt", OLD);
    root_reason =
        SaveFile::save(City(1), proc + "/root" + (shadowed / "city.txt").string()).error();
    new_reason = SaveFile::save(City(1), proc + "/cwd/new.txt").error();
  }
  const std::string root_file = made ? read_file(proc + "/cwd/city.txt") : "";
  const std::string new_file = made ? read_file(proc + "/cwd/new.txt") : "";
  ::close(done[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (!made) {
    GTEST_SKIP() << "no mount namespace of its own can be made here: "
                 << std::string(answer, got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  EXPECT_EQ(cwd_reason, "");
  EXPECT_EQ(root_reason, "");
  EXPECT_EQ(new_reason, "");
  EXPECT_EQ(namespace_file, NEW);
  EXPECT_EQ(root_file, NEW);
  EXPECT_EQ(new_file, NEW);
  // The game's own folder of that path: as it was.
  EXPECT_SAME_TEXT(read_file(shadowed / "city.txt"), OLD);
  EXPECT_EQ(names_in(shadowed), std::set<std::string>{"city.txt"});
}

// The game's own program is refused by any name that reaches it; the names are made beside it,
// where a hard link can be, so that a failing save replaces only the name and not the program.
TEST(OwnStreamsTest, OwnProgramIsRefusedByEveryName) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path hard = program.parent_path() / ("own-program-" + std::to_string(::getpid()));
  const fs::path soft = hard.string() + "-link";
  std::error_code error;
  fs::create_hard_link(program, hard, error);
  if (error) {
    GTEST_SKIP() << "no hard link can be made beside the program: " << error.message();
  }
  fs::create_symlink(hard, soft);
  const std::string hard_reason = SaveFile::save(City(1), hard.string()).error();
  const std::string soft_reason = SaveFile::save(City(1), soft.string()).error();
  const bool still_the_program = fs::equivalent(program, hard);
  fs::remove(hard);
  fs::remove(soft);
  EXPECT_EQ(hard_reason, "it is the game's own program");
  EXPECT_EQ(soft_reason, "it is the game's own program");
  ASSERT_TRUE(still_the_program);
  EXPECT_EQ(SaveFile::save(City(1), "/proc/self/exe").error(), "it is the game's own program");
}

// A standard stream closed when the game started is none of its own: the number it leaves
// free, taken by the save's folder or by the /dev/null put there, refuses nothing.
TEST(OwnStreamsTest, ClosedStreamsRefuseNothing) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  write_file(dir.path() / "sub" / "city.txt", OLD);
  fs::create_symlink("sub/city.txt", dir.path() / "link.txt");
  const std::optional<std::string> reasons = run_in_child([&]() -> std::optional<std::string> {
    ::close(STDERR_FILENO);
    if (!StandardStreams::fill_closed() || StandardStreams::is_own(STDERR_FILENO) ||
        ::write(STDERR_FILENO, "x", 1) != -1) {
      return std::nullopt;
    }
    std::string said;
    for (const std::string& name : {dir.file("sub/city.txt"), dir.file("link.txt")}) {
      said += SaveFile::save(City(1), name).error() + "\n";
    }
    return said;
  });
  ASSERT_TRUE(reasons) << "the child failed";
  EXPECT_EQ(*reasons, "\n\n");
  EXPECT_SAME_TEXT(read_file(dir.path() / "sub" / "city.txt"), NEW);
}

// A folder marked append-only or immutable is refused before a temporary file is made there.
TEST(LockedFolderTest, IsRefusedAndKeepsNothing) {
  const struct {
    int flag;
    const char* reason;
  } cases[] = {{FS_APPEND_FL, "the folder is append-only"},
               {FS_IMMUTABLE_FL, "the folder is immutable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    const fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    write_file(folder / "city.txt", OLD);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= c.flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!locked) {
      ::close(fd);
      GTEST_SKIP() << "this file system or process cannot mark a folder: " << std::strerror(errno);
    }
    const std::string existing = SaveFile::save(City(1), (folder / "city.txt").string()).error();
    const std::string fresh = SaveFile::save(City(1), (folder / "new.txt").string()).error();
    const std::set<std::string> names = names_in(folder);
    flags &= ~c.flag;
    EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    EXPECT_EQ(existing, c.reason);
    EXPECT_EQ(fresh, c.reason);
    EXPECT_EQ(names, std::set<std::string>{"city.txt"});
    EXPECT_SAME_TEXT(read_file(folder / "city.txt"), OLD);
  }
}

// ---------------------------------------------------------------------------------------------
// Where a name leads: the folder, as a message shows it, and the name in it.

struct Resolved {
  const char* name;
  // Prepares the folder, then gives the name to resolve relative to it.
  std::function<std::string(const fs::path& dir)> setup;
  std::string folder;  // "{dir}" stands for the case's folder
  std::string file;
  bool exists;
};

void PrintTo(const Resolved& resolved, std::ostream* out) {
  *out << resolved.name;
}

class ResolveTest : public testing::TestWithParam<Resolved> {};

TEST_P(ResolveTest, FindsTheFolderAndTheName) {
  const Resolved& resolved = GetParam();
  TempDir dir;
  const std::string name = resolved.setup(dir.path());
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const Result<SaveTarget> target = SaveTarget::resolve(name);
  fs::current_path(previous);
  ASSERT_TRUE(target) << target.error();
  std::string folder = resolved.folder;
  if (folder.rfind("{dir}", 0) == 0) {
    folder.replace(0, 5, dir.path().string());
  }
  EXPECT_EQ(target.value().folder(), folder);
  EXPECT_EQ(target.value().name(), resolved.file);
  EXPECT_EQ(target.value().exists(), resolved.exists);
  if (resolved.exists) {
    EXPECT_SAME_TEXT(read_file(dir.path() / folder / resolved.file), OLD);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResolveTest,
    testing::Values(Resolved{"InTheWorkingFolder",
                             [](const fs::path&) { return std::string("new.txt"); }, ".", "new.txt",
                             false},
                    Resolved{"DotSlash",
                             [](const fs::path& dir) {
                               old_file(dir, "city.txt");
                               return std::string("./city.txt");
                             },
                             ".", "city.txt", true},
                    Resolved{"Relative",
                             [](const fs::path& dir) {
                               fs::create_directories(dir / "a" / "b");
                               return std::string("a//b/new.txt");
                             },
                             "a/b", "new.txt", false},
                    Resolved{"Absolute",
                             [](const fs::path& dir) { return old_file(dir, "city.txt"); }, "{dir}",
                             "city.txt", true},
                    Resolved{"UpAndDown",
                             [](const fs::path& dir) {
                               fs::create_directories(dir / "a" / "b");
                               old_file(dir / "a", "city.txt");
                               return std::string("a/b/../city.txt");
                             },
                             "a/b/..", "city.txt", true},
                    // A relative link goes on from its own folder, an absolute one from the root;
                    // the folder shown is the one the links lead to.
                    Resolved{"RelativeLinks",
                             [](const fs::path& dir) {
                               fs::create_directories(dir / "a" / "b");
                               old_file(dir / "a" / "b", "city.txt");
                               fs::create_symlink("b/city.txt", dir / "a" / "link");
                               fs::create_symlink("a/link", dir / "first");
                               return std::string("first");
                             },
                             "a/b", "city.txt", true},
                    Resolved{"AbsoluteLink",
                             [](const fs::path& dir) {
                               fs::create_directory(dir / "a");
                               fs::create_symlink(dir / "a" / "new.txt", dir / "link");
                               return std::string("link");
                             },
                             "{dir}/a", "new.txt", false},
                    Resolved{"LinkToAFolder",
                             [](const fs::path& dir) {
                               fs::create_directories(dir / "a" / "b");
                               fs::create_symlink("a/b", dir / "folder");
                               return std::string("folder/new.txt");
                             },
                             "a/b", "new.txt", false}),
    [](const testing::TestParamInfo<Resolved>& info) { return std::string(info.param.name); });

}  // namespace
