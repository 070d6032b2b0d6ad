#pragma once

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
  // Closes now; 0, or -1 with errno set as close() left it.
  int close();
  int release();

 private:
  int fd_ = -1;
};
