// The save path over a scratch tree of files, folders, symlinks (chained, looping, dangling,
// absolute, through /proc and /dev/fd), a named pipe, a hard link and a read-only file: the
// fuzzer's input makes names of the tree's parts and asks for a save, a save of a new file, an
// emergency save, a load, a lookup of where a save would go, or a copy of a file's attributes,
// each with one system call made to fail (or a write to come up short) where the input says.
// Besides what the sanitizers catch:
// - a refused save says why, leaves every file of the tree as it was, and no temporary file;
// - a save that went through wrote the city to the very file that the kernel reaches by the
//   name, gave it no more access than the old file had, and changed no other file; a write
//   interrupted by a signal (EINTR) is made again, so it fails no save;
// - an emergency save writes a file that did not exist, or says why for each place it tried;
// - where a lookup finds an existing file, it is the one the kernel reaches by the name;
// - a load gives the city the file holds, or a reason;
// - attributes given to a new file are the old file's, the access list's owning group cut down
//   to "other" where the group is not the same.
//
// The input: a byte for the operation and its options, a byte for the fault (the call, and the
// error), a byte for which of that call's calls fails, a byte for the old file's permissions
// and attributes, then the names: each a byte for its number of parts and a byte per part, from
// the table below. A name whose folder the kernel reaches outside the scratch folder is not
// used: the fuzzer may run as root.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "City.h"
#include "EmergencySave.h"
#include "FileAttributes.h"
#include "FuzzSupport.h"
#include "SaveFile.h"
#include "SaveTarget.h"

namespace {

// The fault to make: the `nth` call of `call` while it is armed fails with `error`, or, for a
// write, comes up short.
struct Armed {
  const char* call = nullptr;
  int nth = 0;
  int error = 0;
  bool short_write = false;
  int seen = 0;
  bool fired = false;
};
Armed armed;

bool fire(const char* call) {
  if (armed.call == nullptr || std::strcmp(call, armed.call) != 0 || ++armed.seen != armed.nth) {
    return false;
  }
  armed.fired = true;
  errno = armed.error;
  return true;
}

}  // namespace

// The system calls of the save path, which the linker puts in place of the system's
// (fuzz/CMakeLists.txt): each fails once when armed.
extern "C" {

int __real_open(const char* path, int flags, ...);
int __real_openat(int folder, const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* bytes, size_t size);
ssize_t __real_read(int fd, void* bytes, size_t size);
int __real_fsync(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t owner, gid_t group);
int __real_renameat(int from_folder, const char* from, int to_folder, const char* to);
int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned flags);
int __real_linkat(int from_folder, const char* from, int to_folder, const char* to, int flags);
int __real_unlinkat(int folder, const char* path, int flags);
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
  if (fire("write")) {
    return armed.short_write ? __real_write(fd, bytes, size > 1 ? size / 2 : size) : -1;
  }
  return __real_write(fd, bytes, size);
}

ssize_t __wrap_read(int fd, void* bytes, size_t size) {
  return fire("read") ? -1 : __real_read(fd, bytes, size);
}

int __wrap_fsync(int fd) {
  return fire("fsync") ? -1 : __real_fsync(fd);
}

int __wrap_fchmod(int fd, mode_t mode) {
  return fire("fchmod") ? -1 : __real_fchmod(fd, mode);
}

int __wrap_fchown(int fd, uid_t owner, gid_t group) {
  return fire("fchown") ? -1 : __real_fchown(fd, owner, group);
}

int __wrap_renameat(int from_folder, const char* from, int to_folder, const char* to) {
  return fire("renameat") ? -1 : __real_renameat(from_folder, from, to_folder, to);
}

int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned flags) {
  return fire("renameat2") ? -1 : __real_renameat2(from_folder, from, to_folder, to, flags);
}

int __wrap_linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  return fire("linkat") ? -1 : __real_linkat(from_folder, from, to_folder, to, flags);
}

int __wrap_unlinkat(int folder, const char* path, int flags) {
  return fire("unlinkat") ? -1 : __real_unlinkat(folder, path, flags);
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

// The faults made: each call with the errors the kernel gives it for the files a save touches
// (a fault that cannot happen proves nothing), in one list that the input indexes.
struct Fault {
  const char* call;
  int error;
};
constexpr auto FAULTS = std::to_array<Fault>({
    {"open", EACCES},        {"open", EMFILE},      {"open", EIO},          {"openat", EACCES},
    {"openat", ENOSPC},      {"openat", EDQUOT},    {"openat", EIO},        {"openat", EMFILE},
    {"openat", EROFS},       {"write", EIO},        {"write", ENOSPC},      {"write", EDQUOT},
    {"write", EFBIG},        {"write", EINTR},      {"read", EIO},          {"read", EINTR},
    {"fsync", EIO},          {"fsync", ENOSPC},     {"fsync", EDQUOT},      {"fchmod", EPERM},
    {"fchmod", EIO},         {"fchmod", EROFS},     {"fchown", EPERM},      {"fchown", EINVAL},
    {"fchown", EIO},         {"renameat", EACCES},  {"renameat", EBUSY},    {"renameat", EIO},
    {"renameat", ENOSPC},    {"renameat", EXDEV},   {"renameat2", EEXIST},  {"renameat2", EIO},
    {"renameat2", ENOSPC},   {"renameat2", EINVAL}, {"linkat", EEXIST},     {"linkat", EIO},
    {"linkat", EPERM},       {"linkat", ENOSPC},    {"unlinkat", EIO},      {"unlinkat", EBUSY},
    {"unlinkat", EPERM},     {"close", EIO},        {"close", EINTR},       {"close", ENOSPC},
    {"fstat", EIO},          {"fstat", EOVERFLOW},  {"fstatfs", EIO},       {"fstatfs", ENOSYS},
    {"faccessat", EACCES},   {"faccessat", EROFS},  {"faccessat", EIO},     {"readlinkat", EIO},
    {"readlinkat", EACCES},  {"listxattr", EIO},    {"listxattr", EACCES},  {"listxattr", ENOMEM},
    {"getxattr", EIO},       {"getxattr", EACCES},  {"getxattr", ENOMEM},   {"fsetxattr", EIO},
    {"fsetxattr", ENOSPC},   {"fsetxattr", EPERM},  {"fsetxattr", ENOTSUP}, {"fremovexattr", EIO},
    {"fremovexattr", EPERM},
});

// The tree is the scratch folder itself, the fuzzer's working folder: made afresh for each
// input. A descriptor of its folder "dir" stays open under one number, for the names that reach
// it through /proc/self/fd and /dev/fd.
std::string tree_path;
int dir_fd = -1;

const std::string& old_content() {
  static const std::string text = SaveFile::text(City(2));
  return text;
}

const std::string& new_content() {
  static const std::string text = SaveFile::text(City(3));
  return text;
}

// Larger than what the loader reads at once.
const std::string& large_content() {
  static const std::string text = SaveFile::text(City(200));
  return text;
}

// The parts that names are made of: the tree's entries, the ways up and down, the longest name
// a folder takes and one too long, and the ways in through /proc and /dev/fd.
const std::vector<std::string>& parts() {
  static const std::vector<std::string> all = [] {
    const std::string fd = std::to_string(dir_fd);
    return std::vector<std::string>{"city.sav",
                                    "ro.sav",
                                    "dir",
                                    "inner.sav",
                                    "sub",
                                    "link",
                                    "dirlink",
                                    "up",
                                    "dangling",
                                    "loop1",
                                    "chain",
                                    "abs",
                                    "pipe",
                                    "back",
                                    "hard",
                                    "sticky",
                                    "theirs",
                                    "locked",
                                    "kept.sav",
                                    "large.sav",
                                    "proc_cwd",
                                    "proc_dir",
                                    "dev_fd",
                                    "new.sav",
                                    "city.sav.save",
                                    ".",
                                    "..",
                                    "",
                                    std::string(NAME_MAX, 'n'),
                                    std::string(NAME_MAX + 1, 'n'),
                                    "/proc/self/cwd",
                                    "/proc/self/fd/" + fd,
                                    "/dev/fd/" + fd,
                                    "/proc/" + std::to_string(::getpid()) + "/cwd"};
  }();
  return all;
}

// An access list of the owner, one more user, the owning group, the mask and other, as the
// kernel stores it: the permissions of the user, the group and other from `perm`.
std::string access_list(unsigned perm) {
  std::string list;
  const auto add16 = [&](unsigned value) {
    list += static_cast<char>(value & 0xff);
    list += static_cast<char>(value >> 8);
  };
  const auto add32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      list += static_cast<char>((value >> (8 * i)) & 0xff);
    }
  };
  constexpr std::uint32_t UNDEFINED = 0xffffffff;
  const auto entry = [&](unsigned tag, unsigned permissions, std::uint32_t id) {
    add16(tag);
    add16(permissions);
    add32(id);
  };
  add32(2);
  entry(0x01, 6, UNDEFINED);                // the owner: rw
  entry(0x02, perm & 7, 65534);             // another user
  entry(0x04, (perm >> 3) & 7, UNDEFINED);  // the owning group
  entry(0x10, 7, UNDEFINED);                // the mask
  entry(0x20, (perm >> 6) & 3, UNDEFINED);  // other
  return list;
}

void remove_tree() {
  std::error_code ignored;
  fs::permissions(fs::path(tree_path) / "locked", fs::perms::owner_all, ignored);
  for (const auto& entry : fs::directory_iterator(tree_path, ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

void link(const std::string& target, const std::string& at) {
  std::error_code ignored;
  fs::create_symlink(target, at, ignored);
}

// The tree: the old file `city.sav` with permissions and attributes from `attributes`, and
// `taken` names of its emergency save already taken.
void make_tree(unsigned attributes, int taken) {
  remove_tree();
  fs::create_directories("dir/sub");
  fs::create_directory("sticky");
  fs::create_directory("locked");
  fuzz::write_file("city.sav", old_content());
  fuzz::write_file("ro.sav", old_content());
  fuzz::write_file("dir/inner.sav", old_content());
  fuzz::write_file("locked/kept.sav", old_content());
  fuzz::write_file("large.sav", large_content());
  ::chmod("city.sav", 0600 | (attributes & 077));
  ::chmod("ro.sav", 0444);
  ::chmod("sticky", 01777);
  ::chmod("locked", 0555);
  if ((attributes & 0100) != 0) {
    ::setxattr("city.sav", "user.note", "kept", 4, 0);
  }
  if ((attributes & 0200) != 0) {
    const std::string list = access_list(attributes);
    ::setxattr("city.sav", "system.posix_acl_access", list.data(), list.size(), 0);
  }
  link("city.sav", "link");
  link("dir", "dirlink");
  link("dir/..", "up");
  link("missing.sav", "dangling");
  link("loop2", "loop1");
  link("loop1", "loop2");
  link("link", "chain");
  link(tree_path + "/dir/inner.sav", "abs");
  link("../city.sav", "dir/back");
  link("/proc/self/cwd", "proc_cwd");
  link("/proc/self/fd/" + std::to_string(dir_fd), "proc_dir");
  link("/dev/fd/" + std::to_string(dir_fd), "dev_fd");
  link("../city.sav", "sticky/theirs");
  if (::geteuid() == 0) {
    // Another user's link in a folder that everyone may write: never followed.
    ::lchown("sticky/theirs", 1234, 1234);
  }
  ::mkfifo("pipe", 0644);
  ::link("city.sav", "hard");
  for (int number = 0; number < taken; ++number) {
    fuzz::write_file(EmergencySave::numbered("city.sav.save", number), "taken\n");
    fuzz::write_file(EmergencySave::numbered("city.save", number), "taken\n");
  }
  const int fresh = ::open("dir", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fresh < 0 || ::dup2(fresh, dir_fd) < 0) {
    fuzz::fail("cannot open the tree's folder");
  }
  ::close(fresh);
}

// Every entry of the tree: a file's permissions and content, a link's text, a folder, a pipe.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot() {
  Snapshot entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(".", error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      continue;
    }
    std::string what;
    if (S_ISREG(status.st_mode)) {
      what = "file " + std::to_string(status.st_mode & 07777) + " " + fuzz::read_file(path);
    } else if (S_ISLNK(status.st_mode)) {
      what = "link " + fs::read_symlink(path, error).string();
    } else {
      what = S_ISDIR(status.st_mode) ? "folder" : "other";
    }
    entries[path.lexically_normal().string()] = what;
  }
  return entries;
}

bool is_temporary(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.starts_with(AtomicFile::TEMPORARY_PREFIX) &&
         name.ends_with(AtomicFile::TEMPORARY_SUFFIX);
}

// Where the kernel takes a name: the file it reaches, every link followed; else the folder it
// would make the file in, with a slash after it; nothing where it reaches neither.
std::optional<std::string> kernels_path(const std::string& name) {
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) != nullptr) {
    return std::string(resolved);
  }
  const std::size_t slash = name.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  if (::realpath(folder.c_str(), resolved) != nullptr) {
    return std::string(resolved) + "/";
  }
  return std::nullopt;
}

bool inside_tree(const std::string& path) {
  return path.starts_with(tree_path + "/") || path == tree_path;
}

// The entry of the tree that a path of the kernel's names.
std::string entry_of(const std::string& path) {
  return path.size() > tree_path.size() ? path.substr(tree_path.size() + 1) : ".";
}

// Whether a name may be used: the kernel takes it inside the tree, or a name without ".." that
// it cannot follow (every link of the tree leads into it).
bool stays_inside(const std::string& name) {
  const std::optional<std::string> reached = kernels_path(name);
  if (!reached) {
    return ("/" + name + "/").find("/../") == std::string::npos;
  }
  return inside_tree(*reached);
}

// The names of the input: a byte for the number of parts, then a byte for each.
class Names {
 public:
  Names(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

  std::optional<std::string> next() {
    if (at >= size) {
      return std::nullopt;
    }
    const std::size_t count = data[at++] % 6 + 1;
    std::string name;
    for (std::size_t i = 0; i < count && at < size; ++i) {
      const std::string& part = parts()[data[at++] % parts().size()];
      name += (i == 0 || part.starts_with("/")) ? part : "/" + part;
      if (i > 0 && part.starts_with("/")) {
        name = part;  // an absolute part starts the name afresh
      }
    }
    return name;
  }

 private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

// The fault of the input's byte: one of FAULTS, then a write that comes up short, then none.
void arm(unsigned fault, unsigned nth) {
  armed = Armed{};
  if (fault > FAULTS.size()) {
    return;
  }
  if (fault == FAULTS.size()) {
    armed.call = "write";
    armed.short_write = true;
  } else {
    armed.call = FAULTS[fault].call;
    armed.error = FAULTS[fault].error;
  }
  armed.nth = static_cast<int>(nth % 16 + 1);
}

// Whether the fault made was a signal that interrupted a call which the save path makes again:
// a write, or a read.
bool interrupted(const char* call) {
  return armed.fired && !armed.short_write && armed.error == EINTR &&
         std::strcmp(armed.call, call) == 0;
}

unsigned mode_of(const std::string& state) {
  return static_cast<unsigned>(std::strtoul(state.c_str() + 5, nullptr, 10));
}

// The tree after a save that went through: the file that the kernel reaches by the name holds
// the city and has no more access than the old one had, nothing else changed, and no temporary
// file is left, but where the save says it left a second name of the new file.
void check_saved(const std::string& what, const std::string& name, const Snapshot& before,
                 const Snapshot& after, bool temporary_allowed) {
  const std::optional<std::string> reached = kernels_path(name);
  if (!reached || !inside_tree(*reached) || fuzz::read_file(*reached) != new_content()) {
    fuzz::fail(what + " did not put the city where the kernel reaches the name");
  }
  const std::string target = entry_of(*reached);
  for (const auto& [entry, state] : after) {
    if (is_temporary(entry) && !temporary_allowed) {
      fuzz::fail(what + " left a temporary file: " + entry);
    }
    const auto old = before.find(entry);
    if (old == before.end() || old->second == state) {
      continue;
    }
    if (entry != target) {
      fuzz::fail(what + " changed " + entry);
    }
    if (state.starts_with("file ") && old->second.starts_with("file ") &&
        (mode_of(state) & ~mode_of(old->second)) != 0) {
      fuzz::fail(what + " gave " + entry + " more access than it had");
    }
  }
  for (const auto& [entry, state] : before) {
    if (after.find(entry) == after.end()) {
      fuzz::fail(what + " removed " + entry);
    }
  }
}

void check_unchanged(const std::string& what, const std::string& reason, const Snapshot& before,
                     const Snapshot& after) {
  if (reason.empty()) {
    fuzz::fail(what + " was refused without a reason");
  }
  for (const auto& [entry, state] : after) {
    const auto old = before.find(entry);
    if (old == before.end() || old->second != state) {
      fuzz::fail(what + " was refused (" + reason + ") and changed " + entry);
    }
  }
  if (after.size() != before.size()) {
    fuzz::fail(what + " was refused (" + reason + ") and removed a file");
  }
}

void save(const std::string& name) {
  const Snapshot before = snapshot();
  const Result<void> saved = SaveFile::save(City(3), name);
  const bool write_interrupted = interrupted("write");
  armed = Armed{};
  const Snapshot after = snapshot();
  const std::string what = "a save of " + name;
  if (saved) {
    check_saved(what, name, before, after, false);
    return;
  }
  check_unchanged(what, saved.error(), before, after);
  // The same save without the signal fails as well.
  if (write_interrupted && SaveFile::save(City(3), name)) {
    fuzz::fail(what + " failed on a write interrupted by a signal: " + saved.error());
  }
}

void save_new(const std::string& name, const std::string& access_of) {
  const Snapshot before = snapshot();
  const std::optional<std::string> reached = kernels_path(name);
  const bool existed = reached && !reached->ends_with("/");
  const Result<std::optional<std::string>> saved = SaveFile::save_new(City(3), name, access_of);
  armed = Armed{};
  const Snapshot after = snapshot();
  const std::string what = "a save of the new file " + name;
  if (!saved) {
    check_unchanged(what, saved.error(), before, after);
    return;
  }
  if (existed) {
    fuzz::fail(what + " replaced the file that had the name");
  }
  check_saved(what, name, before, after, saved.value().has_value());
}

// The emergency save of a city last saved as `name`: a file that did not exist, holding the
// city, and nothing else changed; or a reason for each place tried.
void emergency_save(const std::string& name) {
  const Snapshot before = snapshot();
  const EmergencySave::Outcome outcome = EmergencySave::write(City(3), name);
  armed = Armed{};
  const Snapshot after = snapshot();
  const std::string what = "the emergency save of " + name;
  if (EmergencySave::report(outcome).empty()) {
    fuzz::fail(what + " reported nothing");
  }
  if (outcome.saved_to.empty()) {
    if (outcome.failures.empty()) {
      fuzz::fail(what + " went nowhere and said no reason");
    }
    check_unchanged(what, outcome.failures.back(), before, after);
    return;
  }
  const std::optional<std::string> reached = kernels_path(outcome.saved_to);
  if (!reached || !inside_tree(*reached) || fuzz::read_file(*reached) != new_content()) {
    fuzz::fail(what + " is not in " + outcome.saved_to);
  }
  if (before.count(entry_of(*reached)) > 0) {
    fuzz::fail(what + " went over " + outcome.saved_to + ", which existed");
  }
  for (const auto& [entry, state] : before) {
    const auto now = after.find(entry);
    if (now == after.end() || now->second != state) {
      fuzz::fail(what + " changed " + entry);
    }
  }
  for (const auto& [entry, state] : after) {
    if (is_temporary(entry) && !outcome.second_name) {
      fuzz::fail(what + " left a temporary file: " + entry);
    }
  }
}

bool is_regular(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void load(const std::string& name) {
  const Result<std::unique_ptr<City>> loaded = SaveFile::load(name);
  const bool read_interrupted = interrupted("read");
  armed = Armed{};
  if (!loaded) {
    if (loaded.error().empty()) {
      fuzz::fail("a load of " + name + " was refused without a reason");
    }
    // The same load without the signal fails as well.
    if (read_interrupted && SaveFile::load(name)) {
      fuzz::fail("a load of " + name + " failed on a read interrupted by a signal");
    }
    return;
  }
  const std::optional<std::string> reached = kernels_path(name);
  if (!reached || !is_regular(*reached) ||
      SaveFile::text(*loaded.value()) != fuzz::read_file(*reached)) {
    fuzz::fail("a load of " + name + " gave another city than the file the kernel reaches");
  }
}

// Where a save of the name would go, against the kernel.
void look_up(const std::string& name) {
  const Result<SaveTarget> target = SaveTarget::resolve(name);
  const bool fault_made = armed.fired;
  armed = Armed{};
  if (!target) {
    if (target.error().empty()) {
      fuzz::fail("the lookup of " + name + " failed without a reason");
    }
    return;
  }
  if (fault_made) {
    return;  // a call that failed may hide what the kernel finds
  }
  struct stat kernels {};
  const bool found = ::stat(name.c_str(), &kernels) == 0;
  if (target.value().exists()) {
    struct stat ours {};
    if (::fstat(target.value().existing().get(), &ours) != 0 || !found ||
        ours.st_dev != kernels.st_dev || ours.st_ino != kernels.st_ino) {
      fuzz::fail("the lookup of " + name + " found another file than the kernel does");
    }
  } else if (found) {
    fuzz::fail("the lookup of " + name + " found no file where the kernel finds one");
  }
}

// The owning group's entry, and other's, of an access list.
struct GroupAndOther {
  unsigned group = 0;
  unsigned other = 0;
};

GroupAndOther group_and_other(const std::string& list) {
  GroupAndOther found;
  for (std::size_t at = 4; at + 8 <= list.size(); at += 8) {
    const unsigned tag = static_cast<unsigned char>(list[at]);
    const unsigned perm = static_cast<unsigned char>(list[at + 2]);
    if (tag == 0x04) {
      found.group = perm;
    } else if (tag == 0x20) {
      found.other = perm;
    }
  }
  return found;
}

std::optional<std::string> attribute(int fd, const char* name) {
  std::string value(256, '\0');
  const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
  if (got < 0) {
    return std::nullopt;
  }
  value.resize(static_cast<std::size_t>(got));
  return value;
}

// The attributes of the file the name reaches, given to a new file.
void copy_attributes(const std::string& name, bool same_group) {
  const int from = ::open(name.c_str(), O_PATH | O_CLOEXEC);
  const int to = ::open("copy.new", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (from < 0 || to < 0) {
    armed = Armed{};
    for (const int fd : {from, to}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
    ::unlink("copy.new");
    return;
  }
  const Result<FileAttributes> read = FileAttributes::read(from);
  const Result<void> given = read ? read.value().give_to(to, same_group) : Result<void>{};
  armed = Armed{};
  if (!read || !given) {
    if ((read ? given.error() : read.error()).empty()) {
      fuzz::fail("the attributes of " + name + " were not copied, and no reason given");
    }
  } else {
    const int readable = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const std::optional<std::string> old_list =
        readable >= 0 ? attribute(readable, "system.posix_acl_access") : std::nullopt;
    const std::optional<std::string> new_list = attribute(to, "system.posix_acl_access");
    if (readable >= 0) {
      ::close(readable);
    }
    if (old_list && !new_list) {
      fuzz::fail("the access list of " + name + " was not copied");
    }
    if (old_list && new_list) {
      const GroupAndOther old_entries = group_and_other(*old_list);
      const GroupAndOther new_entries = group_and_other(*new_list);
      if (same_group ? *new_list != *old_list
                     : (new_entries.group & ~(old_entries.group & old_entries.other)) != 0) {
        fuzz::fail("the access list of " + name + " was copied with more access");
      }
    }
  }
  ::close(from);
  ::close(to);
  ::unlink("copy.new");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enter_scratch_folder(argc, argv);
  tree_path = fs::current_path().string();
  // A number of its own, past those the fuzzer opens at once.
  dir_fd = ::fcntl(0, F_DUPFD_CLOEXEC, 100);
  if (dir_fd < 0) {
    fuzz::fail("cannot keep a descriptor for the tree's folder");
  }
  parts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t HEADER = 4;
  if (size < HEADER) {
    return 0;
  }
  const unsigned operation = data[0];
  const unsigned taken = (operation >> 3) & 3;
  make_tree(data[3], taken == 0 ? 0 : taken == 1 ? 3 : EmergencySave::MAX_NUMBER + 1);
  Names names(data + HEADER, size - HEADER);
  const std::optional<std::string> name = names.next();
  const std::string second = names.next().value_or("city.sav");
  if (!name || !stays_inside(*name) || !stays_inside(second) ||
      (operation % 8 == 2 && !stays_inside(EmergencySave::first_name(*name)))) {
    return 0;
  }
  arm(data[1], data[2]);
  switch (operation % 8) {
    case 1:
      save_new(*name, second);
      break;
    case 2:
      emergency_save(*name);
      break;
    case 3:
      load(*name);
      break;
    case 4:
      look_up(*name);
      break;
    case 5:
      copy_attributes(*name, (operation & 0x20) != 0);
      break;
    default:
      save(*name);
      break;
  }
  armed = Armed{};
  return 0;
}
