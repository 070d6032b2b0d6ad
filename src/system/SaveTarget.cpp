#include "SaveTarget.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include "FileKind.h"
#include "StandardStreams.h"

namespace {

// A longer chain of symlinks is taken for a loop, as the kernel does.
constexpr int MAX_SYMLINKS = 40;
constexpr long PROC_FILE_SYSTEM = 0x9fa0;

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Which of the game's own files the file is, if any: a save over a stream would replace the
// input being read or the output being written, and one over the program would replace the game
// itself.
std::optional<Failure> own_file(const struct stat& status) {
  static constexpr const char* STREAMS[] = {"input", "output", "error"};
  for (int fd = 0; fd < 3; ++fd) {
    struct stat stream {};
    if (StandardStreams::is_own(fd) && ::fstat(fd, &stream) == 0 && same_file(stream, status)) {
      return Failure{std::string("it is the game's own standard ") + STREAMS[fd]};
    }
  }
  struct stat program {};
  if (::stat("/proc/self/exe", &program) == 0 && same_file(program, status)) {
    return Failure{"it is the game's own program"};
  }
  return std::nullopt;
}

// What the symlink open at `link` (O_PATH, not followed) holds.
std::optional<std::string> link_text(int link, std::size_t size_hint) {
  std::string text(size_hint + 1, '\0');
  while (true) {
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
    if (length < 0) {
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);  // the link changed since it was looked at
  }
}

// A name followed a part at a time: the folder reached so far, how a player would write it (empty
// for the working folder), and the parts still to go.
struct Walk {
  FileDescriptor folder;
  std::string shown;
  std::deque<std::string> rest;
  int links = 0;

  // Puts the parts of `path` before those still to go. An absolute path starts again at the
  // root; a path that ends in a slash must name a folder, as if "." followed it.
  Result<void> enter(std::string_view path) {
    if (!path.empty() && path.front() == '/') {
      folder = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!folder.is_open()) {
        return system_failure(errno);
      }
      shown.assign(1, '/');  // not = "/": g++ 12 at -O2 warns wrongly of an overlap
    }
    std::deque<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
      const std::size_t end = std::min(path.find('/', start), path.size());
      if (end > start) {
        parts.emplace_back(path.substr(start, end - start));
      }
      start = end + 1;
    }
    if (!path.empty() && path.back() == '/') {
      parts.emplace_back(".");
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
    return {};
  }

  void descend(FileDescriptor into, const std::string& part) {
    folder = std::move(into);
    shown = shown.empty() ? part : shown.back() == '/' ? shown + part : shown + "/" + part;
  }

  // Goes on with what the link `part`, open at `link`, names.
  Result<void> follow(const FileDescriptor& link, const struct stat& status,
                      const std::string& part) {
    if (++links > MAX_SYMLINKS) {
      return system_failure(ELOOP);
    }
    struct stat here {};
    if (::fstat(folder.get(), &here) != 0) {
      return system_failure(errno);
    }
    // In a folder where anyone may plant a link, a link of someone else could send the save to
    // any file its reader may write.
    if ((here.st_mode & S_ISVTX) != 0 && (here.st_mode & S_IWOTH) != 0 &&
        status.st_uid != ::geteuid() && status.st_uid != here.st_uid) {
      return Failure{"it is another user's link in a shared folder"};
    }
    const std::optional<std::string> text =
        link_text(link.get(), static_cast<std::size_t>(status.st_size));
    if (!text) {
      return system_failure(errno);
    }
    if (text->empty()) {
      return system_failure(ENOENT);
    }
    struct statfs file_system {};
    if (::fstatfs(folder.get(), &file_system) == 0 && file_system.f_type == PROC_FILE_SYSTEM) {
      Result<std::optional<FileDescriptor>> reached = follow_proc_link(part, *text);
      if (!reached) {
        return reached.failure();
      }
      if (reached.value()) {
        descend(std::move(*reached.value()), part);
        if (rest.empty()) {
          rest.emplace_back(".");  // the name of a folder: refused as one below
        }
        return {};
      }
    }
    return enter(*text);
  }

  // A link in /proc may stand for an open file, a process's root or its working folder, and
  // then its text is only a label ("pipe:[1234]", a path with " (deleted)" after it, a path as
  // another mount namespace sees it): the kernel follows such a link to the object itself.
  // - A folder: the kernel's own open of the link gives it, and the rest of the name is walked
  //   from there, as the kernel walks it: from another namespace's root or working folder, the
  //   rest leads into that namespace's mounts, which the same path in the game's does not.
  //   Gives the folder.
  // - A file: its text is followed only where it leads to that very file; anywhere else the
  //   save could replace an unrelated one. Gives nothing: the text is walked.
  Result<std::optional<FileDescriptor>> follow_proc_link(const std::string& part,
                                                         const std::string& text) const {
    FileDescriptor named(::openat(folder.get(), part.c_str(), O_PATH | O_CLOEXEC));
    struct stat status {};
    if (!named.is_open() || ::fstat(named.get(), &status) != 0) {
      return system_failure(errno);
    }
    if (std::optional<Failure> own = own_file(status)) {
      return *own;
    }
    if (S_ISFIFO(status.st_mode)) {
      return Failure{"it is a pipe"};
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
      return Failure{not_a_regular_file(status.st_mode)};
    }
    if (status.st_nlink == 0) {
      return Failure{"the file it names was deleted"};
    }
    if (S_ISDIR(status.st_mode)) {
      return std::optional<FileDescriptor>(std::move(named));
    }
    struct stat reached {};
    if (::fstatat(folder.get(), text.c_str(), &reached, 0) != 0) {
      return Failure{"the file it names is no longer at the path it gives"};
    }
    if (!same_file(reached, status)) {
      return Failure{"the path it gives leads to another file than the one it names"};
    }
    return std::optional<FileDescriptor>();
  }
};

// A folder marked append-only or immutable takes no new name and lets none go: the temporary
// file could be made there, in an append-only one, but never renamed or removed again. A file
// system without these marks, or a folder the player may search but not list, says nothing, and
// the save goes on.
std::optional<Failure> locked_folder(int folder) {
  const FileDescriptor listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!listed.is_open() || ::ioctl(listed.get(), FS_IOC_GETFLAGS, &flags) != 0) {
    return std::nullopt;
  }
  if ((flags & FS_IMMUTABLE_FL) != 0) {
    return Failure{"the folder is immutable"};
  }
  if ((flags & FS_APPEND_FL) != 0) {
    return Failure{"the folder is append-only"};
  }
  return std::nullopt;
}

}  // namespace

Result<SaveTarget> SaveTarget::resolve(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    return system_failure(ENAMETOOLONG);
  }
  Walk walk;
  walk.folder = FileDescriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!walk.folder.is_open()) {
    return system_failure(errno);
  }
  if (Result<void> entered = walk.enter(path); !entered) {
    return entered.failure();
  }
  while (!walk.rest.empty()) {
    const std::string part = std::move(walk.rest.front());
    walk.rest.pop_front();
    const bool last = walk.rest.empty();
    if (part == "." && !last) {
      continue;
    }
    FileDescriptor found(
        ::openat(walk.folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const bool is_new = !found.is_open() && errno == ENOENT && last;
    struct stat status {};
    if (!is_new && (!found.is_open() || ::fstat(found.get(), &status) != 0)) {
      return system_failure(errno);
    }
    if (S_ISLNK(status.st_mode)) {
      if (Result<void> followed = walk.follow(found, status, part); !followed) {
        return followed.failure();
      }
      continue;
    }
    if (!last) {
      if (!S_ISDIR(status.st_mode)) {
        return system_failure(ENOTDIR);
      }
      walk.descend(std::move(found), part);
      continue;
    }
    if (!is_new) {
      if (std::optional<Failure> stream = own_file(status)) {
        return *stream;
      }
      if (!S_ISREG(status.st_mode)) {
        return Failure{not_a_regular_file(status.st_mode)};
      }
      if (::faccessat(walk.folder.get(), part.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
          0) {
        return system_failure(errno);
      }
    }
    if (std::optional<Failure> locked = locked_folder(walk.folder.get())) {
      return *locked;
    }
    SaveTarget target;
    target.folder_fd_ = std::move(walk.folder);
    target.folder_ = walk.shown.empty() ? "." : std::move(walk.shown);
    target.name_ = part;
    target.existing_ = std::move(found);
    target.status_ = status;
    return target;
  }
  return system_failure(ENOENT);  // an empty name
}
