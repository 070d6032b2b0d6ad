#include "AppendFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "FileKind.h"

Result<AppendFile> AppendFile::create(int folder_fd, const std::string& name, mode_t mode) {
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) {
    return system_failure(errno);
  }
  return AppendFile(FileDescriptor(fd));
}

Result<void> AppendFile::append(std::string_view bytes) {
  if (broken_) {
    return *broken_;
  }
  std::string_view left = bytes;
  while (!left.empty()) {
    // Written at the file's end as this object knows it, so that a piece cut back never leaves
    // a gap, whatever the descriptor's offset.
    const ssize_t written = ::pwrite(fd_.get(), left.data(), left.size(),
                                     static_cast<off_t>(size_ + (bytes.size() - left.size())));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      const Failure failure = system_failure(written == 0 ? ENOSPC : errno);
      if (left.size() != bytes.size() && ::ftruncate(fd_.get(), static_cast<off_t>(size_)) != 0) {
        // Part of the piece stays: nothing after it could ever be read back.
        return fail(failure);
      }
      return failure;
    }
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  size_ += bytes.size();
  unsynced_ = true;
  return {};
}

Result<void> AppendFile::sync() {
  if (broken_) {
    return *broken_;
  }
  if (!unsynced_) {
    return {};
  }
  // The data and the file's size, which an append changes: what reading it back needs.
  if (::fdatasync(fd_.get()) != 0) {
    // After a failed sync the kernel may have dropped the pages it could not write: what the
    // file holds on disk is no longer known.
    return fail(system_failure(errno));
  }
  unsynced_ = false;
  return {};
}

Failure AppendFile::fail(const Failure& failure) {
  if (!broken_) {
    broken_ = failure;
  }
  return *broken_;
}
