/*
 * Reads a regular file whole into memory, for a path or for a name in an open folder. Both ways in
 * share one routine and differ only in where the name is looked up and whether a link as its last
 * part is followed. That routine opens first and judges the descriptor, then stamps, reads to the
 * end and takes the checksum of the bytes it got.
 */
#include "FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "Checksum.h"
#include "FileDescriptor.h"
#include "FileKind.h"

namespace {

constexpr std::size_t PIECE_SIZE = 1 << 16;

Result<FileText> read_at(int folder_fd, const std::string& name, int flags) {
  // Without waiting: a named pipe with no writer would otherwise hold the game.
  const FileDescriptor fd(
      ::openat(folder_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  struct stat status {};
  if (!fd.is_open()) {
    // Kept at once, since the fstatat() below may overwrite errno.
    const int error_number = errno;
    // A socket cannot be opened at all; it is named for what it is, as a load names it.
    const int follow = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(folder_fd, name.c_str(), &status, follow) == 0 && !S_ISREG(status.st_mode)) {
      return Failure{
          S_ISLNK(status.st_mode) ? "it is a symbolic link" : not_a_regular_file(status.st_mode),
          error_number};
    }
    return system_failure(error_number);
  }
  if (::fstat(fd.get(), &status) != 0) {
    return system_failure(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return Failure{not_a_regular_file(status.st_mode)};
  }
  FileText read;
  // Stamped before the first read, so a write during the reading that changes size or time leaves
  // the file with another stamp than this one.
  read.stamp = FileStamp::of(status);
  try {
    std::size_t filled = 0;
    // The size it had when opened, and more as long as it grows.
    read.text.resize(static_cast<std::size_t>(status.st_size) + 1);
    while (true) {
      // A read into no space returns 0 and would pass for the end of the file. The spare byte
      // avoids growing for an unchanged file: 10 bytes get a buffer of 11, one read fills 10 and
      // the next returns 0.
      if (filled == read.text.size()) {
        read.text.resize(read.text.size() + PIECE_SIZE);
      }
      const ssize_t got = ::read(fd.get(), read.text.data() + filled, read.text.size() - filled);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        const int error_number = errno;
        return Failure{error_number == EAGAIN || error_number == EWOULDBLOCK
                           ? "reading it would make the game wait"
                           : system_reason(error_number),
                       error_number};
      }
      if (got == 0) {
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
    // Drops the unfilled tail, which the checksum would otherwise cover.
    read.text.resize(filled);
  } catch (const std::bad_alloc&) {
    return Failure{"not enough memory"};
  }
  read.checksum = FileText::checksum_of(read.text);
  return read;
}

}  // namespace

Result<FileText> FileText::read(const std::string& path) {
  return read_at(AT_FDCWD, path, 0);
}

Result<FileText> FileText::read_in(int folder_fd, const std::string& name) {
  return read_at(folder_fd, name, O_NOFOLLOW);
}

std::uint64_t FileText::checksum_of(std::string_view text) {
  return Checksum::of(text);
}

std::string FileText::real_path(const std::string& path) {
  // realpath() allocates the result with malloc(), hence free() as the deleter.
  const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr),
                                                        &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}
