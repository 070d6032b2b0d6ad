#pragma once

#include "Result.h"

// An open file descriptor, closed when its owner is done with it. Where closing can fail in a
// way that matters (a file just written), the owner closes it itself with close().
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closes now, and says whether everything written through the descriptor reached the file.
  [[nodiscard]] Result<void> close();
  // Closes now, for a descriptor whose writes no longer matter.
  void reset();
  int release();

 private:
  int fd_ = -1;
};
