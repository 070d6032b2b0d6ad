#include "AtomicFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "FileKind.h"

namespace {

constexpr std::array<int, 3> GUARDED_SIGNALS{SIGINT, SIGTERM, SIGHUP};
// A longer chain of symlinks is taken for a loop, as the kernel does.
constexpr int MAX_SYMLINKS = 40;
// Small pieces are gathered up to this size before they are written.
constexpr std::size_t BUFFER_SIZE = 1 << 16;
// Taken names are skipped; this many in a row means something else is wrong.
constexpr int NAME_ATTEMPTS = 100;
constexpr std::size_t RANDOM_LETTERS = 6;

// The files being saved, for the signal handler, and the actions the handler replaced. They
// change only while the guarded signals are blocked, so the handler never sees them half-way.
AtomicFile* guarded_files = nullptr;
std::array<struct sigaction, GUARDED_SIGNALS.size()> previous_actions{};

// Holds off the guarded signals for as long as it lives; one that arrives meanwhile waits.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : GUARDED_SIGNALS) {
      sigaddset(&blocked, signal_number);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  }
  ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous;
};

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// A signal the program ignores would not have ended it, so it stays ignored.
void install_handlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal_number : GUARDED_SIGNALS) {
    sigaddset(&action.sa_mask, signal_number);
  }
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < GUARDED_SIGNALS.size(); ++i) {
    sigaction(GUARDED_SIGNALS[i], nullptr, &previous_actions[i]);
    if (!is_ignored(previous_actions[i])) {
      sigaction(GUARDED_SIGNALS[i], &action, nullptr);
    }
  }
}

void restore_handlers() {
  for (std::size_t i = 0; i < GUARDED_SIGNALS.size(); ++i) {
    sigaction(GUARDED_SIGNALS[i], &previous_actions[i], nullptr);
  }
}

// The system's words for an error, in the lower case of the game's messages.
std::string system_reason(int error_number) {
  std::string reason = std::strerror(error_number);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return reason;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_in_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a symlink leads: its content, read from the folder the link is in.
std::optional<std::string> follow(const std::string& link, std::size_t size_hint) {
  std::string target(size_hint + 1, '\0');
  while (true) {
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);  // the link changed since it was looked at
  }
  if (target.empty() || target[0] == '/') {
    return target;
  }
  const std::string folder = folder_of(link);
  if (folder == ".") {
    return target;
  }
  return folder.back() == '/' ? folder + target : folder + "/" + target;
}

// The umask as /proc shows it, read without changing it even for a moment.
std::optional<mode_t> shown_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      char* end = nullptr;
      const long mask = std::strtol(line.c_str() + 6, &end, 8);
      if (end != line.c_str() + 6 && mask >= 0 && mask <= 0777) {
        return static_cast<mode_t>(mask);
      }
    }
  }
  return std::nullopt;
}

// Six letters or digits. The name is claimed with O_EXCL, so they only need to differ often.
void random_letters(char* out) {
  static constexpr std::string_view ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<std::uint64_t>(now.tv_nsec) ^
            (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
            (static_cast<std::uint64_t>(::getpid()) << 40);
  }
  state += 0x9e3779b97f4a7c15ULL;  // splitmix64
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  for (std::size_t i = 0; i < RANDOM_LETTERS; ++i) {
    out[i] = ALPHABET[z % ALPHABET.size()];
    z /= ALPHABET.size();
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) {
  if (!find_target(path)) {
    return;
  }
  folder_fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    fail(errno);
    return;
  }
  mode_t create_mode = 0600;
  if (!exists_) {
    if (const std::optional<mode_t> mask = shown_umask()) {
      mode_ = 0666 & ~*mask;
      set_mode_ = true;
    } else {
      // The kernel applies the umask to a file created readable and writable by all.
      create_mode = 0666;
    }
  }
  create_temporary(create_mode);
}

AtomicFile::~AtomicFile() {
  discard();
  if (folder_fd_ >= 0) {
    ::close(folder_fd_);
  }
}

// Follows symlinks to the file they name, which is the one replaced, and refuses a target that
// cannot take a new content: anything but a regular file, or a file the player may not write.
bool AtomicFile::find_target(const std::string& path) {
  std::string target = path;
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        fail(errno);
        return false;
      }
      break;
    }
    if (!S_ISLNK(status.st_mode)) {
      if (!S_ISREG(status.st_mode)) {
        fail(not_a_regular_file(status.st_mode));
        return false;
      }
      if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno);
        return false;
      }
      exists_ = true;
      old_owner_ = status.st_uid;
      old_group_ = status.st_gid;
      mode_ = status.st_mode & 0777;
      set_mode_ = true;
      break;
    }
    if (links == MAX_SYMLINKS) {
      fail(ELOOP);
      return false;
    }
    const std::optional<std::string> next =
        follow(target, static_cast<std::size_t>(status.st_size));
    if (!next) {
      fail(errno);
      return false;
    }
    target = *next;
  }
  folder_ = folder_of(target);
  name_ = name_in_folder(target);
  if (name_.empty()) {
    fail(ENOENT);
    return false;
  }
  return true;
}

// The name of the temporary file is claimed with the guarded signals held off and known to the
// handler before they are let through, so no signal can leave it behind.
bool AtomicFile::create_temporary(mode_t mode) {
  static_assert(TEMPORARY_PREFIX.size() + RANDOM_LETTERS + TEMPORARY_SUFFIX.size() <
                sizeof(temporary_));
  SignalBlock block;
  const bool first = guarded_files == nullptr;
  if (first) {
    install_handlers(&AtomicFile::on_signal);
  }
  std::memcpy(temporary_, TEMPORARY_PREFIX.data(), TEMPORARY_PREFIX.size());
  char* letters = temporary_ + TEMPORARY_PREFIX.size();
  std::memcpy(letters + RANDOM_LETTERS, TEMPORARY_SUFFIX.data(), TEMPORARY_SUFFIX.size());
  letters[RANDOM_LETTERS + TEMPORARY_SUFFIX.size()] = '\0';
  for (int attempt = 0; attempt < NAME_ATTEMPTS && fd_ < 0; ++attempt) {
    random_letters(letters);
    fd_ = ::openat(folder_fd_, temporary_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd_ < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0) {
    const int error_number = errno;
    if (first) {
      restore_handlers();
    }
    fail(error_number);
    return false;
  }
  next_guarded_ = guarded_files;
  guarded_files = this;
  guarded_ = true;
  return true;
}

bool AtomicFile::write(std::string_view bytes) {
  if (!error_.empty()) {
    return false;
  }
  if (buffer_.size() + bytes.size() < BUFFER_SIZE) {
    buffer_.append(bytes);
    return true;
  }
  if (!flush()) {
    return false;
  }
  if (!write_all(fd_, bytes)) {
    fail(errno);
    return false;
  }
  return true;
}

bool AtomicFile::flush() {
  if (!write_all(fd_, buffer_)) {
    fail(errno);
    return false;
  }
  buffer_.clear();
  return true;
}

bool AtomicFile::commit() {
  if (committed_) {
    return true;
  }
  if (!error_.empty() || !flush()) {
    discard();
    return false;
  }
  if (exists_) {
    keep_owner();
  }
  if (set_mode_ && ::fchmod(fd_, mode_) != 0) {
    fail(errno);
  } else if (::fsync(fd_) != 0) {
    fail(errno);
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && error_.empty()) {
    fail(errno);
  }
  if (!error_.empty()) {
    discard();
    return false;
  }
  {
    // Renamed and forgotten by the handler in one step: a signal finds either the temporary
    // file or the new content in place.
    SignalBlock block;
    if (::renameat(folder_fd_, temporary_, folder_fd_, name_.c_str()) != 0) {
      fail(errno);
      discard();
      return false;
    }
    committed_ = true;
    stop_guarding();
  }
  // Makes the rename itself durable. A failure here leaves the new file in place, so it is not
  // reported as a failed save.
  const int folder = ::openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

// The old file's owner and group where the process may give them (root may give any, others
// may give a group they belong to); otherwise the file stays the player's.
void AtomicFile::keep_owner() {
  struct stat created {};
  if (::fstat(fd_, &created) != 0 ||
      (created.st_uid == old_owner_ && created.st_gid == old_group_)) {
    return;
  }
  const bool kept = ::fchown(fd_, old_owner_, old_group_) == 0 ||
                    ::fchown(fd_, static_cast<uid_t>(-1), old_group_) == 0;
  static_cast<void>(kept);
}

void AtomicFile::fail(int error_number) {
  fail(system_reason(error_number));
}

// The first failure is the one that explains the rest.
void AtomicFile::fail(const std::string& reason) {
  if (error_.empty()) {
    error_ = reason;
  }
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (guarded_) {
    ::unlinkat(folder_fd_, temporary_, 0);
    stop_guarding();
  }
}

void AtomicFile::stop_guarding() {
  SignalBlock block;
  for (AtomicFile** link = &guarded_files; *link != nullptr; link = &(*link)->next_guarded_) {
    if (*link == this) {
      *link = next_guarded_;
      break;
    }
  }
  guarded_ = false;
  if (guarded_files == nullptr) {
    restore_handlers();
  }
}

// Runs in the middle of anything, so it only calls what is safe there: unlinkat, sigaction and
// raise. The signal is blocked while the handler runs; raised again under the action the game
// had before, it ends the program (or reaches the earlier handler) as soon as this one returns.
void AtomicFile::on_signal(int signal_number) {
  const int saved_errno = errno;
  for (const AtomicFile* file = guarded_files; file != nullptr; file = file->next_guarded_) {
    ::unlinkat(file->folder_fd_, file->temporary_, 0);
  }
  for (std::size_t i = 0; i < GUARDED_SIGNALS.size(); ++i) {
    if (GUARDED_SIGNALS[i] == signal_number) {
      ::sigaction(signal_number, &previous_actions[i], nullptr);
    }
  }
  ::raise(signal_number);
  errno = saved_errno;
}
