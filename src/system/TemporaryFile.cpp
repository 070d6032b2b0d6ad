#include "TemporaryFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "FileKind.h"
#include "SignalBlock.h"
#include "SignalChain.h"

// One file of the registry. The handler reads the rest only once `state` says the file exists,
// and it is written only while it does not.
struct TemporaryFile::Slot {
  enum : int { FREE, TAKEN, EXISTS };
  std::atomic<int> state{FREE};
  int folder_fd = -1;
  pid_t owner = 0;
  char name[PREFIX.size() + RANDOM_LETTERS + SUFFIX.size() + 1] = {};
};

namespace {

// More saves at once than a game ever makes.
constexpr std::size_t SLOT_COUNT = 16;
// Taken names are skipped; this many in a row means something else is wrong.
constexpr int NAME_ATTEMPTS = 100;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads without a lock");

// The registry, and the chain's handle of its removal while a file exists. The count and the
// handle change only on the thread that saves, with the ending signals held off.
std::array<TemporaryFile::Slot, SLOT_COUNT>* slots() {
  static std::array<TemporaryFile::Slot, SLOT_COUNT> table;
  return &table;
}
std::size_t existing = 0;
std::optional<std::size_t> cleanup;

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

// The name is claimed with the ending signals held off and known to the handler before they
// are let through, so no signal can leave the file behind.
Result<std::unique_ptr<TemporaryFile>> TemporaryFile::create(int folder_fd, mode_t mode) {
  const SignalBlock block(SignalChain::ending_set());
  Slot* slot = nullptr;
  for (Slot& candidate : *slots()) {
    int free = Slot::FREE;
    if (candidate.state.compare_exchange_strong(free, Slot::TAKEN)) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) {
    return Failure{"too many saves at once"};
  }
  slot->folder_fd = folder_fd;
  slot->owner = ::getpid();
  std::memcpy(slot->name, PREFIX.data(), PREFIX.size());
  std::memcpy(slot->name + PREFIX.size() + RANDOM_LETTERS, SUFFIX.data(), SUFFIX.size());
  // Made before the file, so that a lack of memory leaves no file behind that nobody owns.
  std::unique_ptr<TemporaryFile> file;
  try {
    file.reset(new TemporaryFile(*slot));
  } catch (const std::bad_alloc&) {
    slot->state.store(Slot::FREE);
    throw;
  }
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    random_letters(slot->name + PREFIX.size());
    FileDescriptor fd(
        ::openat(folder_fd, slot->name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode));
    if (fd.is_open()) {
      file->fd_ = std::move(fd);
      file->exists_ = true;
      if (existing++ == 0) {
        cleanup = SignalChain::add_cleanup(&TemporaryFile::remove_all, nullptr);
      }
      slot->state.store(Slot::EXISTS);
      return file;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  const int error_number = errno;
  slot->state.store(Slot::FREE);
  return system_failure(error_number);
}

TemporaryFile::~TemporaryFile() {
  if (!exists_) {
    return;
  }
  fd_.reset();
  const SignalBlock block(SignalChain::ending_set());
  if (::getpid() == slot_.owner) {
    ::unlinkat(slot_.folder_fd, slot_.name, 0);
  }
  forget();
}

const char* TemporaryFile::name() const {
  return slot_.name;
}

Result<void> TemporaryFile::close() {
  return fd_.close();
}

Result<void> TemporaryFile::rename_to(const std::string& target) {
  const SignalBlock block(SignalChain::ending_set());
  if (::renameat(slot_.folder_fd, slot_.name, slot_.folder_fd, target.c_str()) != 0) {
    return system_failure(errno);
  }
  forget();
  return {};
}

Result<void> TemporaryFile::place_as_new(const std::string& target) {
  const SignalBlock block(SignalChain::ending_set());
  if (::renameat2(slot_.folder_fd, slot_.name, slot_.folder_fd, target.c_str(), RENAME_NOREPLACE) !=
      0) {
    // EINVAL: a file system that has no such rename (network and FUSE ones, mostly); ENOSYS:
    // a kernel older than the call.
    if (errno != EINVAL && errno != ENOSYS) {
      return system_failure(errno);
    }
    if (::linkat(slot_.folder_fd, slot_.name, slot_.folder_fd, target.c_str(), 0) != 0) {
      return system_failure(errno);
    }
    // The file is in place under its new name; its old one is only a second way to it, which
    // must go. One that cannot stays registered for the signal chain's cleanup: the object lets
    // go of its entry without freeing it.
    if (::unlinkat(slot_.folder_fd, slot_.name, 0) != 0) {
      kept_name_ = system_failure(errno);
      // The folder's descriptor is the caller's, closed once the save is done: the entry gets a
      // copy of its own (or none, and then removes nothing).
      slot_.folder_fd = ::fcntl(slot_.folder_fd, F_DUPFD_CLOEXEC, 0);
      exists_ = false;
      return {};
    }
  }
  forget();
  return {};
}

// Only while the ending signals are held off.
void TemporaryFile::forget() {
  slot_.state.store(Slot::FREE);
  exists_ = false;
  if (--existing == 0 && cleanup) {
    SignalChain::remove_cleanup(*cleanup);
    cleanup.reset();
  }
}

// A cleanup of the signal chain: it runs in the middle of anything, on any thread, so it only
// calls what is safe there (getpid, unlinkat). A forked child has the parent's registry too, and
// leaves the parent's files alone.
void TemporaryFile::remove_all(void*) {
  const pid_t self = ::getpid();
  for (const Slot& slot : *slots()) {
    if (slot.state.load() == Slot::EXISTS && slot.owner == self) {
      ::unlinkat(slot.folder_fd, slot.name, 0);
    }
  }
}
