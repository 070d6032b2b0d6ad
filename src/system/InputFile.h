#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "FileDescriptor.h"
#include "Result.h"

// A file opened for reading only once it is known to be a regular file, which nothing read
// from it can make the game wait on.
//
// The name is opened without waiting (a named pipe with no writer would otherwise hold the game
// forever), and what the open gave is looked at before anything is read from it; a named pipe,
// a device, a directory or a socket is refused. A read that would wait is a failed read.
class InputFile {
 public:
  // Opens the file at `path`, or says in a few words why it cannot be read.
  static Result<std::unique_ptr<InputFile>> open(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Why the last read failed, once the stream is bad: the system's words, or that the read
  // would have had to wait.
  const std::string& read_error() const { return buffer_.read_error; }
  // The file's content, read through the descriptor that was looked at. A failed read marks
  // the stream bad.
  std::istream& stream() { return stream_; }

 private:
  // Takes over the open descriptor of a regular file.
  explicit InputFile(FileDescriptor fd);

  // Reads the descriptor a piece at a time.
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::istream& owner) : owner(owner) {}
    void attach(int descriptor) { fd = descriptor; }

    std::string read_error;

   protected:
    int_type underflow() override;
    // A large read goes straight into the reader's memory rather than through `piece`.
    std::streamsize xsgetn(char_type* into, std::streamsize count) override;

   private:
    // Up to `size` bytes of the file; 0 at its end, -1 (the stream marked bad) on a failure.
    std::streamsize read_some(char* into, std::size_t size);

    int fd = -1;
    std::istream& owner;
    std::vector<char> piece;
  };

  FileDescriptor fd_;
  // The stream comes first: the buffer keeps a reference to it to report a failed read.
  std::istream stream_;
  Buffer buffer_;
};
