#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace fuzz {

// Reports a broken promise of the game and ends the run, so that the fuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);

// Holds the buffer of DiscardingStream so that it exists before the stream is built on it.
struct DiscardingBuffer : std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

// An output stream that takes everything and keeps nothing. Unlike a stream without a buffer,
// it stays good, so everything written to it is still formatted.
class DiscardingStream : private DiscardingBuffer, public std::ostream {
 public:
  DiscardingStream() : std::ostream(static_cast<DiscardingBuffer*>(this)) {}
};

// Moves the fuzzer into a scratch folder of its own, made under $TMPDIR (else /dev/shm, else
// /tmp) and removed at exit, so that the files a game saves land there and nowhere else. File
// and folder arguments of the command line are made absolute first, and artifacts go to the
// folder the fuzzer was started from unless -artifact_prefix says otherwise. Call it once, from
// LLVMFuzzerInitialize, which libFuzzer calls before it reads its arguments.
void enter_scratch_folder(int* argc, char*** argv);

// Writes a whole file in the scratch folder.
void write_file(const std::string& name, const std::string& content);
// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& name);

}  // namespace fuzz
