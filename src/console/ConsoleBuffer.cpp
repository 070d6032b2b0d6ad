#include "ConsoleBuffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

ConsoleBuffer::ConsoleBuffer(int fd, Direction direction) : fd_(fd), direction_(direction) {
  if (direction_ == WRITE) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
}

ConsoleBuffer::~ConsoleBuffer() {
  // Whoever needs to know whether everything went out flushes the stream first and asks it.
  if (direction_ == WRITE) {
    write_pending();
  }
}

ConsoleBuffer::int_type ConsoleBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (direction_ != READ || error_ != 0) {
    return traits_type::eof();
  }
  while (true) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(*gptr());
    }
    if (got == 0) {
      return traits_type::eof();
    }
    if (errno == EINTR) {
      continue;
    }
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(POLLIN)) {
      fail(errno);
      return traits_type::eof();
    }
  }
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
  if (direction_ != WRITE || !write_pending()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ConsoleBuffer::sync() {
  if (direction_ == READ) {
    return 0;
  }
  return write_pending() ? 0 : -1;
}

bool ConsoleBuffer::wait_for(short events) {
  pollfd ready{fd_, events, 0};
  int answer = 0;
  do {
    answer = ::poll(&ready, 1, -1);
  } while (answer < 0 && errno == EINTR);
  // A descriptor that can never become ready (closed, or its other end gone) is reported by the
  // read or write that follows.
  return answer >= 0;
}

bool ConsoleBuffer::write_pending() {
  const char* next = pbase();
  while (error_ == 0 && next < pptr()) {
    const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
    if (written >= 0) {
      next += written;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_for(POLLOUT)) {
        fail(errno);
      }
    } else if (errno != EINTR) {
      fail(errno);
    }
  }
  // What failed to go out is dropped: the game does not try it again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

void ConsoleBuffer::fail(int error_number) {
  if (error_ == 0) {
    error_ = error_number;
  }
}
