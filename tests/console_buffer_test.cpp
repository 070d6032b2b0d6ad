// The game's ends of its standard streams: everything written arrives, even through a pipe that
// another program left non-blocking and that fills up; answers that arrive late are waited for;
// a failure is reported to the stream and remembered.

#include "ConsoleBuffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

#include "ChildProcess.h"

namespace {

void make_non_blocking(int fd) {
  ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

TEST(ConsoleBufferTest, WritesEverythingThroughAFullNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  make_non_blocking(ends[1]);
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    expected += std::to_string(i) + (i % 10 == 0 ? "\n" : " ");
  }
  std::string received;
  // The reader starts late, so the pipe is full and the writes find it so.
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    received = read_all(ends[0]);
  });
  {
    ConsoleBuffer buffer(ends[1], ConsoleBuffer::WRITE);
    std::ostream out(&buffer);
    out << expected.substr(0, 1000) << std::flush << expected.substr(1000);
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buffer.error(), 0);
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received, expected);
}

TEST(ConsoleBufferTest, AnswersThatArriveLateAreWaitedFor) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  make_non_blocking(ends[0]);
  std::thread writer([&] {
    for (const char* answer : {"1\n", "10\n", "9\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const auto length = static_cast<ssize_t>(std::char_traits<char>::length(answer));
      EXPECT_EQ(::write(ends[1], answer, static_cast<std::size_t>(length)), length);
    }
    ::close(ends[1]);
  });
  ConsoleBuffer buffer(ends[0], ConsoleBuffer::READ);
  std::istream in(&buffer);
  int first = 0, second = 0, third = 0;
  in >> first >> second >> third;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(first * 10000 + second * 100 + third, 11009);
  int more = 0;
  EXPECT_FALSE(in >> more);
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(buffer.error(), 0);
  writer.join();
  ::close(ends[0]);
}

TEST(ConsoleBufferTest, FailedWriteIsReportedAndRemembered) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  {
    ConsoleBuffer buffer(ends[1], ConsoleBuffer::WRITE);
    std::ostream out(&buffer);
    out << "nobody reads this" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(buffer.error(), EPIPE);
    out.clear();
    out << "nor this" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(buffer.error(), EPIPE);
  }
  ::signal(SIGPIPE, previous);
  ::close(ends[1]);
}

TEST(ConsoleBufferTest, FailedReadEndsTheInput) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // The write end of a pipe cannot be read from.
  ConsoleBuffer buffer(ends[1], ConsoleBuffer::READ);
  std::istream in(&buffer);
  int answer = 0;
  EXPECT_FALSE(in >> answer);
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(buffer.error(), EBADF);
  ::close(ends[1]);
}

}  // namespace
