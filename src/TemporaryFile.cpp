#include "TemporaryFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "FileKind.h"

namespace {

constexpr auto& SIGNALS = TemporaryFile::GUARDED_SIGNALS;
// Taken names are skipped; this many in a row means something else is wrong.
constexpr int NAME_ATTEMPTS = 100;

static_assert(std::atomic<TemporaryFile*>::is_always_lock_free,
              "the signal handler walks the registry without a lock");

// The files that exist, newest first, and the actions the handler replaced. Both change only
// while the guarded signals are held off, so the handler never sees them half-way.
std::atomic<TemporaryFile*> files{nullptr};
struct sigaction previous_actions[SIGNALS.size()];

// Holds off the guarded signals for as long as it lives; one that arrives meanwhile waits.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : SIGNALS) {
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
void install(void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  for (int signal_number : SIGNALS) {
    sigaddset(&action.sa_mask, signal_number);
  }
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  for (std::size_t i = 0; i < SIGNALS.size(); ++i) {
    sigaction(SIGNALS[i], nullptr, &previous_actions[i]);
    if (!is_ignored(previous_actions[i])) {
      sigaction(SIGNALS[i], &action, nullptr);
    }
  }
}

void restore() {
  for (std::size_t i = 0; i < SIGNALS.size(); ++i) {
    sigaction(SIGNALS[i], &previous_actions[i], nullptr);
  }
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
  for (std::size_t i = 0; i < TemporaryFile::RANDOM_LETTERS; ++i) {
    out[i] = ALPHABET[z % ALPHABET.size()];
    z /= ALPHABET.size();
  }
}

}  // namespace

TemporaryFile::TemporaryFile(int folder_fd) : folder_fd_(folder_fd), owner_(::getpid()) {
  std::memcpy(name_, PREFIX.data(), PREFIX.size());
  std::memcpy(name_ + PREFIX.size() + RANDOM_LETTERS, SUFFIX.data(), SUFFIX.size());
}

// The name is claimed with the guarded signals held off and known to the handler before they
// are let through, so no signal can leave the file behind.
Result<std::unique_ptr<TemporaryFile>> TemporaryFile::create(int folder_fd, mode_t mode) {
  std::unique_ptr<TemporaryFile> file(new TemporaryFile(folder_fd));
  SignalBlock block;
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    random_letters(file->name_ + PREFIX.size());
    const int fd =
        ::openat(folder_fd, file->name_, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0) {
      file->fd_ = FileDescriptor(fd);
      if (files.load() == nullptr) {
        install(&TemporaryFile::on_signal);
      }
      file->next_.store(files.load());
      file->exists_ = 1;
      files.store(file.get());
      return file;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return Failure{system_reason(errno)};
}

TemporaryFile::~TemporaryFile() {
  if (exists_ == 0) {
    return;
  }
  fd_.close();
  SignalBlock block;
  if (::getpid() == owner_) {
    ::unlinkat(folder_fd_, name_, 0);
  }
  forget();
}

Result<void> TemporaryFile::close() {
  if (fd_.close() != 0) {
    return Failure{system_reason(errno)};
  }
  return {};
}

Result<void> TemporaryFile::rename_to(const std::string& target) {
  SignalBlock block;
  if (::renameat(folder_fd_, name_, folder_fd_, target.c_str()) != 0) {
    return Failure{system_reason(errno)};
  }
  forget();
  return {};
}

// Only while the guarded signals are held off.
void TemporaryFile::forget() {
  for (std::atomic<TemporaryFile*>* link = &files; link->load() != nullptr;
       link = &link->load()->next_) {
    if (link->load() == this) {
      link->store(next_.load());
      break;
    }
  }
  exists_ = 0;
  if (files.load() == nullptr) {
    restore();
  }
}

// Runs in the middle of anything, so it only calls what is safe there: getpid, unlinkat,
// sigaction and raise. The signal is blocked while the handler runs; raised again under the
// action the program had before, it ends the program (or reaches the earlier handler) as soon
// as this one returns.
void TemporaryFile::on_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  const pid_t self = ::getpid();
  if (signal_number == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
      info->si_pid == self) {
    return;  // the file size limit, sent by the kernel on this process's behalf
  }
  for (TemporaryFile* file = files.load(); file != nullptr; file = file->next_.load()) {
    if (file->exists_ != 0 && file->owner_ == self) {
      ::unlinkat(file->folder_fd_, file->name_, 0);
    }
  }
  for (std::size_t i = 0; i < SIGNALS.size(); ++i) {
    if (SIGNALS[i] == signal_number) {
      ::sigaction(signal_number, &previous_actions[i], nullptr);
    }
  }
  ::raise(signal_number);
  errno = saved_errno;
}
