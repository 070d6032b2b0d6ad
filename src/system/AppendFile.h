#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FileDescriptor.h"
#include "Result.h"

// A file that only grows, a piece at a time, each piece there whole or not at all: what a
// journal is written to. A piece is handed to the kernel at once, so that a process killed after
// an append loses nothing of it; sync() makes what was appended durable, so that a power cut
// loses nothing of it either.
//
// A piece that cannot be written whole (a full disk, a quota, an error of the device) is taken
// back: the file is cut back to where it ended before, so that the next piece follows the last
// whole one. Where even that fails, the file is broken, and every later call fails with the
// first reason.
class AppendFile {
 public:
  // Makes the file `name` in the folder open at `folder_fd`, for this file alone: a name that
  // is taken, a link included, fails with "file exists" (EEXIST). `mode` less the umask.
  static Result<AppendFile> create(int folder_fd, const std::string& name, mode_t mode);

  AppendFile(AppendFile&&) = default;
  AppendFile& operator=(AppendFile&&) = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  Result<void> append(std::string_view bytes);
  // Makes everything appended so far durable; nothing to do when nothing is waiting.
  Result<void> sync();
  // Whether something appended has not reached the disk for certain.
  bool has_unsynced() const { return unsynced_; }
  // How long the file is: every whole piece appended.
  std::uint64_t size() const { return size_; }
  int fd() const { return fd_.get(); }

  // Closes the file, for a file that is to be removed or is whole.
  void close() { fd_.reset(); }

 private:
  explicit AppendFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  Failure fail(const Failure& failure);

  FileDescriptor fd_;
  std::uint64_t size_ = 0;
  bool unsynced_ = false;
  std::optional<Failure> broken_;
};
