// The game's own streams at their worst: an output that fails (a full disk, a closed descriptor,
// a reader gone), and an input that another program left non-blocking. The real program runs
// in a child with its standard streams set up for each case.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LargeText.h"
#include "TempDir.h"

#ifndef CITY_BINARY
#error "CITY_BINARY must name the game's executable"
#endif

namespace {

struct Finished {
  int status = -1;  // the exit status, or -1 when the game did not exit by itself
  std::string out;
  std::string err;
};

// Runs the game with `arguments`. Its standard error is captured, and so is its standard output
// unless `prepare` (run in the child just before the game starts) puts something else there;
// `feed`, run in the parent, writes the game's input to `input` and closes it. The game gets
// 30 seconds, then SIGALRM ends it.
Finished play(const std::vector<std::string>& arguments, const std::function<void()>& prepare,
              const std::function<void(int input)>& feed) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    return {};
  }
  // A game that ends before it has read all its input must not take the test down with it.
  ::signal(SIGPIPE, SIG_IGN);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      ::close(fd);
    }
    prepare();
    ::alarm(30);
    std::vector<char*> argv{const_cast<char*>(CITY_BINARY)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(CITY_BINARY, argv.data());
    ::_exit(127);
  }
  for (int fd : {in[0], out[1], err[1]}) {
    ::close(fd);
  }
  feed(in[1]);
  Finished finished;
  finished.out = read_all(out[0]);
  finished.err = read_all(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    finished.status = WEXITSTATUS(status);
  }
  return finished;
}

// Writes the text, as much of it as the game takes before it ends.
void write_input(int input, const std::string& text) {
  static_cast<void>(::write(input, text.data(), text.size()));
  ::close(input);
}

std::function<void(int)> input(const std::string& text) {
  return [text](int fd) { write_input(fd, text); };
}

// Standard output replaced by the file `name`, opened for writing.
std::function<void()> output_to(const char* name) {
  return [name] {
    const int fd = ::open(name, O_WRONLY);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  };
}

const std::string A_SHORT_GAME = "1\n10\n1\n5\n2 2\n5\n6\n9\n";

const std::string FULL = "city: cannot write to standard output: No space left on device\n";

struct FullCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
};

void PrintTo(const FullCase& c, std::ostream* out) {
  *out << c.name;
}

class FullOutputTest : public testing::TestWithParam<FullCase> {};

TEST_P(FullOutputTest, FailsWithOneLineOnStandardError) {
  const Finished finished =
      play(GetParam().arguments, output_to("/dev/full"), input(GetParam().input));
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, FULL);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FullOutputTest,
    testing::Values(FullCase{"Help", {"--help"}, ""}, FullCase{"Version", {"--version"}, ""},
                    FullCase{"WholeGame", {}, A_SHORT_GAME}, FullCase{"NoInput", {}, ""}),
    [](const testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

TEST(OutputTest, ClosedStandardOutputFails) {
  const Finished finished = play(
      {}, [] { ::close(STDOUT_FILENO); }, input(A_SHORT_GAME));
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "city: cannot write to standard output: Bad file descriptor\n");
}

// With SIGPIPE ignored, a reader that has gone away shows only as failed writes. An input that
// never ends (here, endless bytes that answer nothing) must not keep the game asking forever.
TEST(OutputTest, ReaderGoneEndsAGameWithEndlessInput) {
  const Finished finished = play(
      {},
      [] {
        ::signal(SIGPIPE, SIG_IGN);
        int gone[2];
        if (::pipe(gone) == 0) {
          ::close(gone[0]);
          ::dup2(gone[1], STDOUT_FILENO);
          ::close(gone[1]);
        }
        const int zero = ::open("/dev/zero", O_RDONLY);
        ::dup2(zero, STDIN_FILENO);
        ::close(zero);
      },
      [](int fd) { ::close(fd); });
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "city: cannot write to standard output: Broken pipe\n");
}

// The console's end when its output goes nowhere, with the signals that come with it at their
// default action, as a shell gives them: a reader that has gone away (`city | head`) and a file
// size limit (`ulimit -f`). The game says so in one line and exits 1 instead of dying of the
// signal. A child whose signal is not at its default action exits 126 before the game starts.
struct SignalledOutputCase {
  const char* name;
  int signal_number;
  std::string error;
};

void PrintTo(const SignalledOutputCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalledOutputTest : public testing::TestWithParam<SignalledOutputCase> {};

TEST_P(SignalledOutputTest, FailsWithOneLineInsteadOfTheSignal) {
  const SignalledOutputCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.file("out.txt");
  const Finished finished = play(
      {},
      [&] {
        ::signal(c.signal_number, SIG_DFL);
        struct sigaction action {};
        if (::sigaction(c.signal_number, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) {
          ::_exit(126);
        }
        if (c.signal_number == SIGPIPE) {
          int gone[2];
          if (::pipe(gone) == 0) {
            ::close(gone[0]);
            ::dup2(gone[1], STDOUT_FILENO);
            ::close(gone[1]);
          }
        } else {
          const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          ::dup2(fd, STDOUT_FILENO);
          ::close(fd);
          const rlimit limit{100, RLIM_INFINITY};
          ::setrlimit(RLIMIT_FSIZE, &limit);
          // A coverage build's game writes its counts at exit, which would not fit under the
          // limit: the writer's complaint would join standard error, and the cut file would
          // spoil the report. This game's counts go nowhere instead.
          ::setenv("LLVM_PROFILE_FILE", "/dev/null", 1);
        }
      },
      input(A_SHORT_GAME));
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "city: cannot write to standard output: " + c.error + "\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledOutputTest,
                         testing::Values(SignalledOutputCase{"ReaderGone", SIGPIPE, "Broken pipe"},
                                         SignalledOutputCase{"FileSizeLimit", SIGXFSZ,
                                                             "File too large"}),
                         [](const testing::TestParamInfo<SignalledOutputCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(OutputTest, FailingStandardErrorChangesNothing) {
  const Finished expected = play(
      {}, [] {}, input(A_SHORT_GAME));
  ASSERT_EQ(expected.status, 0);
  const Finished finished = play(
      {},
      [] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDERR_FILENO);
        ::close(full);
      },
      input(A_SHORT_GAME));
  EXPECT_EQ(finished.status, 0);
  EXPECT_SAME_TEXT(finished.out, expected.out);
}

// Another program may leave the input non-blocking: a read then answers "not yet" instead of
// waiting. The game waits for the answers all the same.
TEST(InputTest, NonBlockingInputIsWaitedFor) {
  const Finished expected = play(
      {}, [] {}, input(A_SHORT_GAME));
  ASSERT_EQ(expected.status, 0);
  const Finished finished = play(
      {},
      [] {
        const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
        ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
      },
      [](int fd) {
        // Late enough that the game finds nothing to read at first, and again after the first
        // answers.
        ::usleep(200'000);
        static_cast<void>(::write(fd, "1\n10\n", 5));
        ::usleep(200'000);
        write_input(fd, A_SHORT_GAME.substr(5));
      });
  EXPECT_EQ(finished.status, 0);
  EXPECT_SAME_TEXT(finished.out, expected.out);
  EXPECT_EQ(finished.err, "");
}

}  // namespace
