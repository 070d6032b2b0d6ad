/*
 * A forked child does the work and sends its text through a pipe, while its exit status tells
 * whether that text counts. Limits and signal settings changed in the child leave the test
 * program's own untouched.
 */
#include "ChildProcess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

std::string read_all(int fd) {
  std::string text;
  char piece[4096];
  ssize_t got = 0;
  // The end comes only once every write end is closed, so a caller closes its own copy first.
  while ((got = ::read(fd, piece, sizeof piece)) > 0) {
    text.append(piece, static_cast<std::size_t>(got));
  }
  return text;
}

std::optional<std::string> run_in_child(const std::function<std::optional<std::string>()>& work,
                                        unsigned alarm_seconds) {
  int channel[2];
  if (::pipe(channel) != 0) {
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(alarm_seconds);
    // The child must end here whatever happens: an exception let out of `work` would unwind
    // through the test program's own frames and carry on with the test inside the child.
    std::optional<std::string> result;
    try {
      result = work();
    } catch (...) {
      ::_exit(1);
    }
    // An empty text still succeeds: writing 0 bytes returns 0, which equals its size. A partial
    // write fails.
    const bool sent = result && ::write(channel[1], result->data(), result->size()) ==
                                    static_cast<ssize_t>(result->size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  // Read before waiting: a child with more text than the pipe holds would otherwise block in its
  // write, and the parent in waitpid.
  const std::string result = read_all(channel[0]);
  ::close(channel[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return result;
}

std::optional<std::string> run_with_file_size_limit(
    std::size_t bytes, const std::function<std::optional<std::string>()>& work) {
  return run_in_child([&]() -> std::optional<std::string> {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return std::nullopt;
    }
    return work();
  });
}
