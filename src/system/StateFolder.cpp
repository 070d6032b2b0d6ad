/*
 * Keeps the program's files in one private folder, reached through an open descriptor. path_from()
 * chooses the path, and open() makes the folder if it is missing, then checks its owner and mode
 * before a StateFolder exists. The file operations work relative to that descriptor, so they stay
 * in the folder that was checked even if its path later leads elsewhere. replace() writes a
 * temporary file and renames it into place, so a reader of the name finds the old content or the
 * new, not a part of it.
 */
#include "StateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "FileKind.h"
#include "TemporaryFile.h"

namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;

bool is_full_path(const char* path) {
  return path != nullptr && path[0] == '/';
}

// A full path without the slashes at its end, but for the root itself.
std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

// Gives four digits, from the highest three bits down: mode 0775 yields 0, 7, 7 and 5.
std::string octal(mode_t mode) {
  std::string digits;
  for (int shift = 9; shift >= 0; shift -= 3) {
    digits += static_cast<char>('0' + ((mode >> shift) & 7));
  }
  return digits;
}

// Makes every folder of the path that is missing, the last one included, each the owner's
// alone. What cannot be made shows when the folder is opened.
void make_folders(const std::string& path) {
  // For "/a/b" this makes "/a", then "/a/b". A doubled or final slash gives a piece that ends in a
  // slash, which is skipped because the folder before it has been tried already. mkdir on a folder
  // that exists fails and changes nothing.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
    if (!folder.empty() && folder.back() != '/') {
      ::mkdir(folder.c_str(), PRIVATE_FOLDER);
    }
    if (slash == std::string::npos) {
      return;
    }
  }
}

Result<void> write_all(int fd, std::string_view bytes) {
  // A write may take only some of the bytes, so the rest is offered again. One that takes none is
  // reported as a full disk, since retrying it could loop for ever.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return system_failure(written == 0 ? ENOSPC : errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<std::string> StateFolder::path_from(const char* state_home, const char* home) {
  // A relative XDG_STATE_HOME is no place at all, and is passed over.
  if (is_full_path(state_home)) {
    return trimmed(state_home) + "/city";
  }
  std::string home_folder;
  if (is_full_path(home)) {
    home_folder = home;
  } else {
    // With HOME unset or relative, the password entry of the effective user gives the folder.
    // sysconf may return -1 for "no fixed limit", hence the size to fall back on.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && is_full_path(found->pw_dir)) {
      home_folder = found->pw_dir;
    }
  }
  if (home_folder.empty()) {
    return Failure{"there is no home folder to keep it in (HOME is not set)"};
  }
  const std::string base = trimmed(home_folder);
  // A home of "/" becomes empty here, giving "/.local/state/city" without a doubled slash;
  // "/home/me/" gives "/home/me/.local/state/city".
  return (base == "/" ? "" : base) + "/.local/state/city";
}

Result<std::string> StateFolder::default_path() {
  return path_from(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

Result<StateFolder> StateFolder::open(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    return Failure{"it is not a full path"};
  }
  const auto open_folder = [&path] {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  };
  int fd = open_folder();
  // Only a missing folder is made; any other failure goes straight to the report below.
  if (fd < 0 && errno == ENOENT) {
    make_folders(path);
    fd = open_folder();
  }
  if (fd < 0) {
    // Saved first, as lstat may overwrite errno. The look at the path only picks a clearer
    // message; the open has failed either way.
    const int error_number = errno;
    struct stat found {};
    if (::lstat(path.c_str(), &found) == 0) {
      if (S_ISLNK(found.st_mode)) {
        return Failure{"it is a symbolic link", error_number};
      }
      if (!S_ISDIR(found.st_mode)) {
        return Failure{"it is not a folder", error_number};
      }
    }
    return system_failure(error_number);
  }
  FileDescriptor folder(fd);
  // Asked of the descriptor, not the path, so the answer is about the very folder that will be
  // used.
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) {
    return system_failure(errno);
  }
  if (status.st_uid != ::geteuid()) {
    return Failure{"it belongs to another user", EPERM};
  }
  const mode_t mode = status.st_mode & 07777;
  // Write access for others is refused, not taken away: files they put there earlier would remain.
  // Access that only lets them read or enter is removed instead, so 0775 fails here while 0755
  // becomes 0700 below.
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Failure{"others may write in it (its mode is " + octal(mode) + ")", EPERM};
  }
  if ((mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(folder.get(), mode & S_IRWXU) != 0) {
    return Failure{"others may read it (its mode is " + octal(mode) +
                       "), and it cannot be made private: " + system_reason(errno),
                   errno};
  }
  return StateFolder(trimmed(path), std::move(folder));
}

std::string StateFolder::path_of(const std::string& name) const {
  return (path_ == "/" ? "" : path_) + "/" + name;
}

Result<std::vector<std::string>> StateFolder::names_ending(std::string_view suffix) const {
  // Opening "." anew gives the listing its own position, so each call starts at the first entry,
  // and closedir can close this descriptor without touching fd_.
  const int listed = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return system_failure(errno);
  }
  DIR* folder = ::fdopendir(listed);
  if (folder == nullptr) {
    const int error_number = errno;
    ::close(listed);
    return system_failure(error_number);
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> closing(folder, &::closedir);
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    // The name must be longer than the suffix: for ".sav", "a.sav" is listed and a file called
    // just ".sav" is not.
    if (name != "." && name != ".." && name.size() > suffix.size() && name.ends_with(suffix)) {
      names.emplace_back(name);
    }
    errno = 0;
  }
  if (errno != 0) {
    return system_failure(errno);
  }
  return names;
}

Result<AppendFile> StateFolder::create(const std::string& name) const {
  return AppendFile::create(fd_.get(), name, PRIVATE_FILE);
}

Result<FileText> StateFolder::read(const std::string& name) const {
  return FileText::read_in(fd_.get(), name);
}

Result<struct stat> StateFolder::status(const std::string& name) const {
  struct stat found {};
  // A symlink is described itself, not the file it leads to.
  if (::fstatat(fd_.get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
    return system_failure(errno);
  }
  return found;
}

Result<void> StateFolder::replace(const std::string& name,
                                  std::span<const std::string_view> pieces) const {
  Result<std::unique_ptr<TemporaryFile>> created = TemporaryFile::create(fd_.get(), PRIVATE_FILE);
  if (!created) {
    return created.failure();
  }
  TemporaryFile& file = *created.value();
  for (const std::string_view piece : pieces) {
    if (Result<void> written = write_all(file.fd(), piece); !written) {
      return written;
    }
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the name on
  // a file whose content was never stored.
  if (::fdatasync(file.fd()) != 0) {
    return system_failure(errno);
  }
  if (Result<void> closed = file.close(); !closed) {
    return closed;
  }
  if (Result<void> renamed = file.rename_to(name); !renamed) {
    return renamed;
  }
  sync();
  return {};
}

Result<void> StateFolder::rename(const std::string& from, const std::string& to) const {
  // An existing file called `to` is replaced in one step.
  if (::renameat(fd_.get(), from.c_str(), fd_.get(), to.c_str()) != 0) {
    return system_failure(errno);
  }
  return {};
}

Result<void> StateFolder::remove(const std::string& name) const {
  if (::unlinkat(fd_.get(), name.c_str(), 0) != 0) {
    return system_failure(errno);
  }
  return {};
}

// Stores the folder's entries, such as the name replace() has just given; syncing a file does not
// by itself cover its name.
void StateFolder::sync() const {
  ::fsync(fd_.get());
}
