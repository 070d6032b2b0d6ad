// Every system call of a save fails in turn, once, with each of several errors, and a write
// also comes up short: afterwards the old file is whole and the game has said why, or the new
// file is whole, and no temporary file is left. The calls fail through wrappers that the linker
// puts in their place in this test alone (-Wl,--wrap), so the game's code is the one that ships.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "City.h"
#include "GameEngine.h"
#include "LargeText.h"
#include "SaveFile.h"
#include "TempDir.h"
#include "Tools.h"

namespace {

// The fault to make: the `nth` call of `call` since it was armed fails with `error`, or, for a
// write, comes up short.
struct Armed {
  const char* call = nullptr;
  int nth = 0;
  int error = 0;
  bool short_write = false;
  int seen = 0;
  bool fired = false;
  // Whether the descriptor of each read was non-blocking.
  bool reads_wait = false;
};
Armed armed;

// The calls that reach the file system, in order, while a test wants them: a call's name and the
// descriptor it was given, or -1 for one that takes names.
struct Call {
  std::string name;
  int fd;
};
std::vector<Call>* recorded = nullptr;

void record(const char* name, int fd) {
  if (recorded != nullptr) {
    recorded->push_back({name, fd});
  }
}

bool fire(const char* call) {
  if (armed.call == nullptr || std::strcmp(call, armed.call) != 0 || ++armed.seen != armed.nth) {
    return false;
  }
  armed.fired = true;
  errno = armed.error;
  return true;
}

}  // namespace

extern "C" {

int __real_open(const char* path, int flags, ...);
int __real_openat(int folder, const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* bytes, size_t size);
ssize_t __real_read(int fd, void* bytes, size_t size);
int __real_fsync(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t owner, gid_t group);
int __real_renameat(int from_folder, const char* from, int to_folder, const char* to);
int __real_close(int fd);
int __real_fstat(int fd, struct stat* status);
int __real_fstatfs(int fd, struct statfs* status);
int __real_faccessat(int folder, const char* path, int mode, int flags);
ssize_t __real_readlinkat(int folder, const char* path, char* text, size_t size);
ssize_t __real_listxattr(const char* path, char* names, size_t size);
ssize_t __real_getxattr(const char* path, const char* name, void* value, size_t size);
int __real_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
int __real_fremovexattr(int fd, const char* name);

#define CITY_MODE_ARGUMENT(flags)                  \
  mode_t mode = 0;                                 \
  if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {    \
    va_list rest;                                  \
    va_start(rest, flags);                         \
    mode = static_cast<mode_t>(va_arg(rest, int)); \
    va_end(rest);                                  \
  }

int __wrap_open(const char* path, int flags, ...) {
  CITY_MODE_ARGUMENT(flags)
  return fire("open") ? -1 : __real_open(path, flags, mode);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
  CITY_MODE_ARGUMENT(flags)
  return fire("openat") ? -1 : __real_openat(folder, path, flags, mode);
}

ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
  record("write", fd);
  if (fire("write")) {
    return armed.short_write ? __real_write(fd, bytes, size > 1 ? size / 2 : size) : -1;
  }
  return __real_write(fd, bytes, size);
}

ssize_t __wrap_read(int fd, void* bytes, size_t size) {
  if (armed.call != nullptr && std::strcmp(armed.call, "read") == 0) {
    armed.reads_wait = armed.reads_wait || (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
  }
  return fire("read") ? -1 : __real_read(fd, bytes, size);
}

int __wrap_fsync(int fd) {
  record("fsync", fd);
  return fire("fsync") ? -1 : __real_fsync(fd);
}

int __wrap_fchmod(int fd, mode_t mode) {
  return fire("fchmod") ? -1 : __real_fchmod(fd, mode);
}

int __wrap_fchown(int fd, uid_t owner, gid_t group) {
  return fire("fchown") ? -1 : __real_fchown(fd, owner, group);
}

int __wrap_renameat(int from_folder, const char* from, int to_folder, const char* to) {
  record("renameat", -1);
  return fire("renameat") ? -1 : __real_renameat(from_folder, from, to_folder, to);
}

// Linux releases the descriptor even when close fails: so does the fault.
int __wrap_close(int fd) {
  if (fire("close")) {
    const int error = errno;
    __real_close(fd);
    errno = error;
    return -1;
  }
  return __real_close(fd);
}

int __wrap_fstat(int fd, struct stat* status) {
  return fire("fstat") ? -1 : __real_fstat(fd, status);
}

int __wrap_fstatfs(int fd, struct statfs* status) {
  return fire("fstatfs") ? -1 : __real_fstatfs(fd, status);
}

int __wrap_faccessat(int folder, const char* path, int mode, int flags) {
  return fire("faccessat") ? -1 : __real_faccessat(folder, path, mode, flags);
}

ssize_t __wrap_readlinkat(int folder, const char* path, char* text, size_t size) {
  return fire("readlinkat") ? -1 : __real_readlinkat(folder, path, text, size);
}

ssize_t __wrap_listxattr(const char* path, char* names, size_t size) {
  return fire("listxattr") ? -1 : __real_listxattr(path, names, size);
}

ssize_t __wrap_getxattr(const char* path, const char* name, void* value, size_t size) {
  return fire("getxattr") ? -1 : __real_getxattr(path, name, value, size);
}

int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  return fire("fsetxattr") ? -1 : __real_fsetxattr(fd, name, value, size, flags);
}

int __wrap_fremovexattr(int fd, const char* name) {
  return fire("fremovexattr") ? -1 : __real_fremovexattr(fd, name);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;

const std::string OLD = "old save\n";
const std::string NEW = SaveFile::text(City(10));
const std::string ACCESS_LIST = "system.posix_acl_access";
constexpr uid_t OTHER_USER = 1234;
constexpr gid_t OTHER_GROUP = 5678;

const std::string START_MENU = "Please select:\n1. New Game\n2. Load Game\n> ";
const std::string MAIN_MENU = GameEngine::main_menu_text();
const std::string BEFORE_SAVE = START_MENU +
                                "Please enter grid size (Even number in 10 - 20): " + MAIN_MENU +
                                "Please enter the filename: ";
const std::string AFTER_SAVE = "\n" + MAIN_MENU;

struct Fault {
  const char* call;
  std::vector<int> errors;
  bool short_write = false;
  // Of the errors, those after which the call is simply made again: the save must succeed.
  std::vector<int> retried = {};
};

// The errors each call may give in a save. Left out: those the kernel never gives for the
// files a save touches (a list of attributes that vanishes between two calls, say), since a
// fault that cannot happen proves nothing.
const std::vector<Fault> FAULTS = {
    {"open", {EACCES, EMFILE, EIO}},
    {"openat", {EACCES, ENOSPC, EDQUOT, EIO, EMFILE, EROFS}},
    {"write", {EIO, ENOSPC, EDQUOT, EFBIG, EINTR}, true, {EINTR}},
    {"fsync", {EIO, ENOSPC, EDQUOT}},
    {"fchmod", {EPERM, EIO, EROFS}},
    {"fchown", {EPERM, EINVAL, EIO}},
    {"renameat", {EACCES, EBUSY, EIO, ENOSPC, EXDEV}},
    {"close", {EIO, EINTR, ENOSPC}},
    {"fstat", {EIO, EOVERFLOW}},
    {"fstatfs", {EIO, ENOSYS}},
    {"faccessat", {EACCES, EROFS, EIO}},
    {"readlinkat", {EIO, EACCES}},
    {"listxattr", {EIO, EACCES, ENOMEM}},
    {"getxattr", {EIO, EACCES, ENOMEM}},
    {"fsetxattr", {EIO, ENOSPC, EPERM, ENOTSUP}},
    {"fremovexattr", {EIO, EPERM}},
};

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// What the old file is: its content, permissions, owner, group and access list.
struct FileState {
  std::string content;
  mode_t mode;
  uid_t owner;
  gid_t group;
  std::optional<std::string> access_list;
};

FileState state_of(const fs::path& path) {
  const struct stat status = status_of(path);
  return {read_file(path), status.st_mode & 07777, status.st_uid, status.st_gid,
          extended_attribute(path, ACCESS_LIST)};
}

enum class Old { NONE, PLAIN, LISTED };

// The old file, with a list that lets one more user write it where the system can, reached
// through a symlink in another folder.
struct Scene {
  TempDir dir;
  fs::path real = dir.path() / "saves" / "city.txt";
  fs::path link = dir.path() / "link.txt";
  FileState before;

  explicit Scene(Old old) {
    fs::create_directory(dir.path() / "saves");
    fs::create_symlink("saves/city.txt", link);
    if (old != Old::NONE) {
      write_file(real, OLD);
      ::chmod(real.c_str(), 0640);
      if (old == Old::LISTED) {
        std::system(("setfacl -m u:65534:rw '" + real.string() + "' 2>/dev/null").c_str());
      }
      ::setxattr(real.c_str(), "user.note", "kept", 4, 0);
      if (::geteuid() == 0) {
        EXPECT_EQ(::chown(real.c_str(), OTHER_USER, OTHER_GROUP), 0);
      }
      before = state_of(real);
    }
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      found.insert(entry.path().lexically_relative(dir.path()).string());
    }
    return found;
  }
};

// Plays a new game that saves once, with the fault armed only for the save. Gives the output.
std::string play_with_fault(const Scene& scene, const Armed& fault) {
  std::istringstream in("1\n10\n8\n" + scene.link.string() + "\n9\n");
  std::ostringstream out;
  GameEngine game(Console{in, out});
  armed = fault;
  // The save is the only thing between the filename prompt and the next menu; arming around
  // the whole game would fail the reads of the game's own input instead.
  game.run();
  return out.str();
}

// What the save answered: "" for success, the reason otherwise; nullopt when the output is not
// that of a game that saved, or said in one line why it could not, and went on.
std::optional<std::string> answer_in(const std::string& output, const std::string& name) {
  if (output == BEFORE_SAVE + AFTER_SAVE) {
    return "";
  }
  const std::string refused = BEFORE_SAVE + "Cannot save to " + name + ": ";
  if (output.size() <= refused.size() + AFTER_SAVE.size() + 1 ||
      output.compare(0, refused.size(), refused) != 0 ||
      output.compare(output.size() - AFTER_SAVE.size(), AFTER_SAVE.size(), AFTER_SAVE) != 0) {
    return std::nullopt;
  }
  const std::string reason =
      output.substr(refused.size(), output.size() - refused.size() - AFTER_SAVE.size() - 1);
  if (reason.empty() || reason.find('\n') != std::string::npos ||
      output[output.size() - AFTER_SAVE.size() - 1] != '\n') {
    return std::nullopt;
  }
  return reason;
}

class SaveFaultTest : public testing::TestWithParam<Old> {};

// For each call and error, the first call fails, then the second, and so on, until the save
// makes fewer calls than that.
TEST_P(SaveFaultTest, NothingIsLostWhicheverCallFails) {
  const Old old = GetParam();
  if (old == Old::LISTED) {
    SKIP_WITHOUT_TOOLS("acl", "setfacl");
  }
  const bool with_old_file = old != Old::NONE;
  std::set<std::string> reached;
  bool has_attribute = false;
  bool has_list = false;
  for (const Fault& fault : FAULTS) {
    std::vector<std::pair<int, bool>> kinds;
    for (int error : fault.errors) {
      kinds.emplace_back(error, false);
    }
    if (fault.short_write) {
      kinds.emplace_back(0, true);
    }
    for (const auto& [error, short_write] : kinds) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(fault.call) + " call " + std::to_string(nth) + " " +
                     (short_write ? "short" : std::strerror(error)));
        Scene scene(old);
        has_attribute = extended_attribute(scene.real, "user.note").has_value();
        has_list = scene.before.access_list.has_value();
        if (old == Old::LISTED && !has_list) {
          GTEST_SKIP() << "this file system holds no access lists";
        }
        Armed fault_to_make;
        fault_to_make.call = fault.call;
        fault_to_make.nth = nth;
        fault_to_make.error = error;
        fault_to_make.short_write = short_write;
        const std::string output = play_with_fault(scene, fault_to_make);
        const bool fired = armed.fired;
        armed = Armed{};
        if (fired) {
          reached.insert(fault.call);
        }
        const std::optional<std::string> answer = answer_in(output, scene.link.string());
        ASSERT_TRUE(answer) << output;
        if (!short_write && std::count(fault.retried.begin(), fault.retried.end(), error) > 0) {
          EXPECT_EQ(*answer, "") << "a call interrupted by a signal is made again";
        }
        std::set<std::string> expected_names{"link.txt", "saves", "saves/city.txt"};
        if (!with_old_file && !answer->empty()) {
          expected_names.erase("saves/city.txt");
        }
        EXPECT_EQ(scene.names(), expected_names) << "reason: " << *answer;
        EXPECT_EQ(fs::read_symlink(scene.link), "saves/city.txt");
        if (answer->empty()) {
          const FileState after = state_of(scene.real);
          EXPECT_EQ(after.content, NEW);
          // Never more access than before, whatever could be kept.
          EXPECT_EQ(after.mode & ~(with_old_file ? scene.before.mode : 0666), 0u);
          if (with_old_file && after.owner == scene.before.owner) {
            EXPECT_EQ(after.group, scene.before.group);
            EXPECT_EQ(after.access_list, scene.before.access_list);
          }
        } else if (with_old_file) {
          const FileState after = state_of(scene.real);
          EXPECT_EQ(after.content, OLD);
          EXPECT_EQ(after.mode, scene.before.mode);
          EXPECT_EQ(after.owner, scene.before.owner);
          EXPECT_EQ(after.access_list, scene.before.access_list);
        }
        if (!fired || HasFatalFailure()) {
          break;
        }
      }
    }
  }
  // The calls that the save makes, each made to fail at least once: a call left out of the
  // wrapped ones, or a save that stopped making one, shows here.
  std::set<std::string> expected{"open",  "openat", "write",   "fsync",     "renameat",
                                 "close", "fstat",  "fstatfs", "readlinkat"};
  if (with_old_file) {
    expected.insert({"faccessat", "listxattr", "fchmod"});
    if (::geteuid() == 0) {
      expected.insert("fchown");  // only root can make the old file another user's
    }
    if (has_attribute) {
      expected.insert("getxattr");
    }
    if (has_attribute || has_list) {
      expected.insert("fsetxattr");
    }
    if (!has_list) {
      expected.insert("fremovexattr");
    }
  }
  EXPECT_EQ(reached, expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveFaultTest,
                         testing::Values(Old::NONE, Old::PLAIN, Old::LISTED),
                         [](const testing::TestParamInfo<Old>& info) {
                           return std::string(info.param == Old::NONE    ? "NewFile"
                                              : info.param == Old::PLAIN ? "PlainFile"
                                                                         : "FileWithAccessList");
                         });

// The new content reaches the disk before its name does: the file written is fsynced after its
// last write and before the rename. The folder's own fsync, after the rename, makes the name
// durable, not the content.
TEST(SaveOrderTest, FileIsSyncedBeforeTheRename) {
  for (const Old old : {Old::NONE, Old::PLAIN}) {
    Scene scene(old);
    std::vector<Call> calls;
    recorded = &calls;
    const std::string output = play_with_fault(scene, Armed{});
    recorded = nullptr;
    ASSERT_EQ(answer_in(output, scene.link.string()), "") << output;
    int written = -1;
    bool synced = false;
    bool renamed = false;
    for (const Call& call : calls) {
      if (call.name == "write") {
        written = call.fd;
        synced = false;
      } else if (call.name == "fsync" && call.fd == written) {
        synced = true;
      } else if (call.name == "renameat") {
        renamed = true;
        break;
      }
    }
    EXPECT_TRUE(renamed);
    EXPECT_NE(written, -1);
    EXPECT_TRUE(synced) << "the rename came before the written file was fsynced";
  }
}

// A file whose read would wait is refused, and the read never waits: the descriptor stays
// non-blocking. A read interrupted by a signal is made again.
TEST(LoadFaultTest, ReadThatWouldWaitIsRefused) {
  TempDir dir;
  write_file(dir.path() / "city.txt", "1\n150\n1\n0\n");
  for (const int error : {EAGAIN, EIO, EINTR}) {
    Armed fault_to_make;
    fault_to_make.call = "read";
    fault_to_make.nth = 1;
    fault_to_make.error = error;
    armed = fault_to_make;
    const Result<std::unique_ptr<City>> loaded = SaveFile::load(dir.file("city.txt"));
    const Armed after = armed;
    armed = Armed{};
    EXPECT_TRUE(after.fired);
    EXPECT_FALSE(after.reads_wait);
    if (error == EINTR) {
      ASSERT_TRUE(loaded.ok()) << loaded.error();
      EXPECT_SAME_TEXT(SaveFile::text(*loaded.value()), "1\n150\n1\n0\n");
      continue;
    }
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(),
              error == EAGAIN ? "reading it would make the game wait" : "input/output error");
  }
}

}  // namespace
