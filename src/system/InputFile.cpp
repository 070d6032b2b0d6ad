#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "FileKind.h"

namespace {

constexpr std::size_t PIECE_SIZE = 1 << 16;

}  // namespace

Result<std::unique_ptr<InputFile>> InputFile::open(const std::string& path) {
  // Owned from the start: a refusal, or a lack of memory for the file below, closes it.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.is_open()) {
    const int error_number = errno;
    // A socket cannot be opened at all; it is named for what it is, like the other kinds.
    struct stat status {};
    const bool special = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    if (special) {
      return Failure{not_a_regular_file(status.st_mode)};
    }
    return system_failure(error_number);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    return system_failure(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return Failure{not_a_regular_file(status.st_mode)};
  }
  // The descriptor stays non-blocking: some files pass for regular ones and still make a read
  // wait, /proc/kmsg among them, and a load must never wait.
  return std::unique_ptr<InputFile>(new InputFile(std::move(fd)));
}

InputFile::InputFile(FileDescriptor fd) : fd_(std::move(fd)), stream_(&buffer_), buffer_(stream_) {
  buffer_.attach(fd_.get());
}

InputFile::Buffer::int_type InputFile::Buffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  piece.resize(PIECE_SIZE);
  const std::streamsize got = read_some(piece.data(), piece.size());
  if (got <= 0) {
    return traits_type::eof();
  }
  setg(piece.data(), piece.data(), piece.data() + got);
  return traits_type::to_int_type(*gptr());
}

std::streamsize InputFile::Buffer::xsgetn(char_type* into, std::streamsize count) {
  std::streamsize taken = 0;
  // What is left of the last piece first, so that the order is kept.
  if (gptr() < egptr()) {
    taken = std::min(count, static_cast<std::streamsize>(egptr() - gptr()));
    std::copy(gptr(), gptr() + taken, into);
    gbump(static_cast<int>(taken));
  }
  while (taken < count) {
    const std::streamsize got = read_some(into + taken, static_cast<std::size_t>(count - taken));
    if (got <= 0) {
      break;
    }
    taken += got;
  }
  return taken;
}

std::streamsize InputFile::Buffer::read_some(char* into, std::size_t size) {
  if (fd < 0) {
    return 0;
  }
  ssize_t got = 0;
  do {
    got = ::read(fd, into, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    read_error = errno == EAGAIN || errno == EWOULDBLOCK ? "reading it would make the game wait"
                                                         : system_reason(errno);
    // The stream cannot learn of the failure from the end of input alone, and the game throws
    // nothing, so the buffer tells its stream directly.
    owner.setstate(std::ios::badbit);
    return -1;
  }
  return got;
}
