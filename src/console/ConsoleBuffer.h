#pragma once

#include <array>
#include <cstddef>
#include <streambuf>

// The game's end of a standard stream: a stream buffer over a file descriptor of the console,
// for reading the player's answers or for writing what the game shows.
//
// It waits for whatever the descriptor is connected to: a descriptor that another program left
// non-blocking answers "not yet" (EAGAIN) where a blocking one would wait, and that is taken as
// a reason to wait for it, not as the end of the input. A read or write that fails is reported
// to the stream (as the end of the input, or as a failed write) and remembered: error() tells
// why.
class ConsoleBuffer : public std::streambuf {
 public:
  enum Direction { READ, WRITE };

  ConsoleBuffer(int fd, Direction direction);
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;
  // Writes what is still pending, as far as it can.
  ~ConsoleBuffer() override;

  // The error number of the first read or write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Waits until the descriptor is ready for `events` (POLLIN or POLLOUT); false on a failure.
  bool wait_for(short events);
  // Writes out everything in the buffer; false, with the buffer dropped, on a failure.
  bool write_pending();
  void fail(int error_number);

  static constexpr std::size_t BUFFER_SIZE = 1 << 16;

  int fd_;
  Direction direction_;
  int error_ = 0;
  std::array<char, BUFFER_SIZE> buffer_;
};
