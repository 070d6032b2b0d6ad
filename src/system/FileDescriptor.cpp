#include "FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

#include "FileKind.h"

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  reset();
}

Result<void> FileDescriptor::close() {
  if (fd_ < 0) {
    return {};
  }
  // Linux releases the descriptor even when close() reports an error, so it is never retried.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    return system_failure(errno);
  }
  return {};
}

void FileDescriptor::reset() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}
