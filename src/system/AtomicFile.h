#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FileAttributes.h"
#include "Result.h"
#include "SaveTarget.h"
#include "TemporaryFile.h"

// Replaces a file's content all at once: whoever reads it sees the old content or the new,
// never a mixture, even if the writer dies half-way.
//
// The new content goes to a temporary file beside the target, reaches the disk, and is then
// renamed over the target.
//
// Which file is replaced, and which names are refused, is SaveTarget's to say. The new file
// keeps the old one's permissions (without set-user-ID, set-group-ID and sticky), its access
// control list and other extended attributes and, where the process may give them, its owner
// and group; it never gives any user or group more access than the old file gave. A new file
// gets what the umask, or the folder's default access list, gives.
//
// The temporary file is named TEMPORARY_PREFIX, six letters or digits, then TEMPORARY_SUFFIX,
// whatever the target is called: any name the file system takes can be saved to, and a file
// that a crash left behind is easy to spot. A signal that ends the program removes it first.
class AtomicFile {
 public:
  static constexpr std::string_view TEMPORARY_PREFIX = TemporaryFile::PREFIX;
  static constexpr std::string_view TEMPORARY_SUFFIX = TemporaryFile::SUFFIX;

  // Starts replacing the file at `path`: finds it, takes note of its owner and access, and makes
  // the temporary file beside it. A refused name is left as it is.
  static Result<AtomicFile> start(const std::string& path);
  // The same for a file that must not exist yet: a name taken now, or by the time the file is
  // put in place, fails with "file exists" (EEXIST), and whatever has the name is left alone.
  // The new file takes the owner and access of the file named `access_of`, as a save over that
  // file would give them; where there is no regular file by that name, those of a new file;
  // where its access cannot be read, it is the player's alone (0600), never anyone else's.
  static Result<AtomicFile> start_new(const std::string& path, const std::string& access_of = "");
  AtomicFile(AtomicFile&&) = default;
  AtomicFile& operator=(AtomicFile&&) = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends to the new content. Once anything has failed, every call fails with the first
  // reason and does nothing.
  Result<void> write(std::string_view bytes);
  // Makes the new content durable and puts it in place; on failure, with the target as it was,
  // the first reason of all.
  Result<void> commit();
  // After a commit of a new file: its temporary name, where the file system made the new file
  // a second name of it and the temporary one could not be removed ("FOLDER/NAME: REASON"), or
  // nothing. That name stays among the files a signal removes.
  const std::optional<std::string>& second_name() const { return second_name_; }

 private:
  // The owner and access a new file takes: those of `status` and `attributes`, or none.
  struct Access {
    struct stat status {};
    std::optional<FileAttributes> attributes;
  };
  AtomicFile(SaveTarget target, Access access, std::unique_ptr<TemporaryFile> temporary,
             bool only_new);
  static Result<AtomicFile> start(const std::string& path, bool only_new,
                                  const std::string& access_of);

  Result<void> flush();
  Result<void> take_over_owner_and_access();
  // Keeps the first reason, which explains the rest, and gives up the temporary file. Once
  // anything has failed, every later call fails with that reason.
  Failure fail(const Failure& failure);

  SaveTarget target_;
  Access access_;
  std::unique_ptr<TemporaryFile> temporary_;
  std::string buffer_;
  bool only_new_ = false;
  bool committed_ = false;
  std::optional<Failure> error_;
  std::optional<std::string> second_name_;
};
