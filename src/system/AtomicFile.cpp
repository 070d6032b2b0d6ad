#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileDescriptor.h"
#include "FileKind.h"

namespace {

// Small pieces are gathered up to this size before they are written.
constexpr std::size_t BUFFER_SIZE = 1 << 16;
// Until it has the old file's owner and access, the new file is the player's alone, and so it
// stays where the access to copy cannot be read. A file of a new name is made as any program
// makes one: the kernel applies the umask, or the folder's default access list.
constexpr mode_t REPLACING = 0600;
constexpr mode_t NEW = 0666;

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return system_failure(written == 0 ? ENOSPC : errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<AtomicFile> AtomicFile::start(const std::string& path) {
  return start(path, false, "");
}

Result<AtomicFile> AtomicFile::start_new(const std::string& path, const std::string& access_of) {
  return start(path, true, access_of);
}

Result<AtomicFile> AtomicFile::start(const std::string& path, bool only_new,
                                     const std::string& access_of) {
  Result<SaveTarget> target = SaveTarget::resolve(path);
  if (!target) {
    return target.failure();
  }
  if (only_new && target.value().exists()) {
    return system_failure(EEXIST);
  }
  Access access;
  mode_t mode = NEW;
  if (target.value().exists()) {
    Result<FileAttributes> read = FileAttributes::read(target.value().existing().get());
    if (!read) {
      return read.failure();
    }
    access.status = target.value().status();
    access.attributes.emplace(std::move(read).value());
    mode = REPLACING;
  } else if (!access_of.empty()) {
    // Followed as a save would follow it: a link's target is the file whose access counts.
    const FileDescriptor model(::open(access_of.c_str(), O_PATH | O_CLOEXEC));
    if (model.is_open() && ::fstat(model.get(), &access.status) == 0 &&
        S_ISREG(access.status.st_mode)) {
      Result<FileAttributes> read = FileAttributes::read(model.get());
      if (read) {
        access.attributes.emplace(std::move(read).value());
      }
      mode = REPLACING;
    }
  }
  Result<std::unique_ptr<TemporaryFile>> created =
      TemporaryFile::create(target.value().folder_fd(), mode);
  if (!created) {
    return Failure{
        "cannot create a temporary file in " + target.value().folder() + ": " + created.error(),
        created.failure().error_number};
  }
  return AtomicFile(std::move(target).value(), std::move(access), std::move(created).value(),
                    only_new);
}

AtomicFile::AtomicFile(SaveTarget target, Access access, std::unique_ptr<TemporaryFile> temporary,
                       bool only_new)
    : target_(std::move(target)),
      access_(std::move(access)),
      temporary_(std::move(temporary)),
      only_new_(only_new) {}

Result<void> AtomicFile::write(std::string_view bytes) {
  if (error_) {
    return *error_;
  }
  if (buffer_.size() + bytes.size() < BUFFER_SIZE) {
    buffer_.append(bytes);
    return {};
  }
  if (Result<void> flushed = flush(); !flushed) {
    return flushed;
  }
  if (Result<void> written = write_all(temporary_->fd(), bytes); !written) {
    return fail(written.failure());
  }
  return {};
}

Result<void> AtomicFile::flush() {
  if (Result<void> written = write_all(temporary_->fd(), buffer_); !written) {
    return fail(written.failure());
  }
  buffer_.clear();
  return {};
}

Result<void> AtomicFile::commit() {
  if (committed_) {
    return {};
  }
  if (error_) {
    return fail(*error_);
  }
  if (Result<void> flushed = flush(); !flushed) {
    return flushed;
  }
  if (access_.attributes) {
    if (Result<void> taken = take_over_owner_and_access(); !taken) {
      return fail(taken.failure());
    }
  }
  if (::fsync(temporary_->fd()) != 0) {
    return fail(system_failure(errno));
  }
  if (Result<void> closed = temporary_->close(); !closed) {
    return fail(closed.failure());
  }
  Result<void> renamed =
      only_new_ ? temporary_->place_as_new(target_.name()) : temporary_->rename_to(target_.name());
  if (!renamed) {
    return fail(renamed.failure());
  }
  committed_ = true;
  if (const std::optional<Failure>& kept = temporary_->kept_name()) {
    const std::string& folder = target_.folder();
    second_name_ = (folder == "."          ? ""
                    : folder.back() == '/' ? folder
                                           : folder + "/") +
                   temporary_->name() + ": " + kept->reason;
  }
  temporary_.reset();
  // Makes the rename itself durable. A failure here leaves the new file in place, so it is not
  // reported as a failed save.
  const FileDescriptor folder(
      ::openat(target_.folder_fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.is_open()) {
    ::fsync(folder.get());
  }
  return {};
}

// In this order: the owner first, since a change of owner clears set-ID bits and capabilities,
// and since what the owning group may do depends on whether the group could be kept; then the
// attributes with the access list; the permission bits last, which the kernel writes into the
// list's owner, mask and other entries, so that the bits and the list agree in the end.
Result<void> AtomicFile::take_over_owner_and_access() {
  const int fd = temporary_->fd();
  const struct stat& old = access_.status;
  struct stat created {};
  if (::fstat(fd, &created) != 0) {
    return system_failure(errno);
  }
  // Root may give any owner, others only a group they belong to; what the process may not do
  // leaves the file the player's.
  bool same_group = created.st_gid == old.st_gid;
  if (created.st_uid != old.st_uid || !same_group) {
    const bool owner_kept = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!owner_kept && errno != EPERM && errno != EINVAL) {
      return system_failure(errno);
    }
    const bool group_kept = owner_kept || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    if (!group_kept && errno != EPERM && errno != EINVAL) {
      return system_failure(errno);
    }
    same_group = group_kept;
  }
  if (Result<void> given = access_.attributes->give_to(fd, same_group); !given) {
    return given;
  }
  mode_t mode = old.st_mode & 0777;
  if (!same_group && !access_.attributes->has_access_list()) {
    // The group bits now speak for another group: it gets no more than everyone else had.
    mode &= ~S_IRWXG | ((mode & S_IRWXO) << 3);
  }
  if (::fchmod(fd, mode) != 0) {
    return system_failure(errno);
  }
  return {};
}

Failure AtomicFile::fail(const Failure& failure) {
  if (!error_) {
    error_ = failure;
  }
  temporary_.reset();
  return *error_;
}
