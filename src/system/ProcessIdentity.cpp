#include "ProcessIdentity.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include "FileDescriptor.h"
#include "FileKind.h"

namespace {

// A small file of /proc, whole; nullopt with errno set when it cannot be read.
std::optional<std::string> read_small(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) {
    return std::nullopt;
  }
  std::string text;
  char piece[1024];
  while (true) {
    const ssize_t got = ::read(fd.get(), piece, sizeof piece);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return text;
    }
    text.append(piece, static_cast<std::size_t>(got));
  }
}

struct Stat {
  char state;
  std::uint64_t start_ticks;
};

// The state (the field after the name) and the start time (the 22nd field) of /proc/PID/stat.
// The name, in parentheses, may hold spaces and parentheses of its own: the fields start after
// the last ')'.
std::optional<Stat> parse_stat(std::string_view text) {
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string_view::npos) {
    return std::nullopt;
  }
  text.remove_prefix(name_end + 1);
  // Fields 3 (state) to 22 (start time): twenty, separated by single spaces.
  std::string_view fields[20];
  for (std::string_view& field : fields) {
    while (!text.empty() && text.front() == ' ') {
      text.remove_prefix(1);
    }
    const std::size_t end = std::min(text.find(' '), text.size());
    if (end == 0) {
      return std::nullopt;
    }
    field = text.substr(0, end);
    text.remove_prefix(end);
  }
  Stat stat{fields[0].front(), 0};
  const std::string_view start = fields[19];
  const auto read = std::from_chars(start.data(), start.data() + start.size(), stat.start_ticks);
  if (read.ec != std::errc() || read.ptr != start.data() + start.size()) {
    return std::nullopt;
  }
  return stat;
}

std::string current_boot_id() {
  std::optional<std::string> id = read_small("/proc/sys/kernel/random/boot_id");
  if (!id) {
    return {};
  }
  while (!id->empty() && (id->back() == '\n' || id->back() == ' ')) {
    id->pop_back();
  }
  return *id;
}

}  // namespace

Result<ProcessIdentity> ProcessIdentity::of_self() {
  return of(::getpid());
}

Result<ProcessIdentity> ProcessIdentity::of(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const std::optional<std::string> text = read_small(path);
  if (!text) {
    return system_failure(errno);
  }
  const std::optional<Stat> stat = parse_stat(*text);
  if (!stat) {
    return Failure{path + " cannot be read"};
  }
  return ProcessIdentity{pid, stat->start_ticks, current_boot_id()};
}

bool ProcessIdentity::is_running() const {
  if (pid <= 0) {
    return false;
  }
  const std::optional<std::string> text = read_small("/proc/" + std::to_string(pid) + "/stat");
  if (!text) {
    const bool gone = errno == ENOENT || errno == ESRCH;
    if (gone && read_small("/proc/self/stat")) {
      return false;
    }
    // No /proc to read: the number alone.
    return ::kill(pid, 0) == 0 || errno == EPERM;
  }
  const std::optional<Stat> stat = parse_stat(*text);
  if (!stat) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
  }
  const std::string boot = current_boot_id();
  if (!boot.empty() && !boot_id.empty() && boot != boot_id) {
    return false;
  }
  // Z: a zombie, X: dead.
  return stat->start_ticks == start_ticks && stat->state != 'Z' && stat->state != 'X';
}
