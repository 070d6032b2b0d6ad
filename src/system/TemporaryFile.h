#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FileDescriptor.h"
#include "Result.h"

// A new file under a name of its own, beside the file it is to replace, removed again unless it
// is renamed into place.
//
// Every file that exists is kept in a registry whose removal is a cleanup of the signal chain:
// while there is one, a signal that ends the program removes them first (see SignalChain).
//
// A file remembers the process that made it, so a forked child never removes its parent's file,
// neither when it ends by a signal nor when it destroys its copy of the object. The registry is a
// fixed table that is never freed, so a handler that runs on another thread while a file comes or
// goes reads nothing that has gone.
class TemporaryFile {
 public:
  static constexpr std::string_view PREFIX = "city-save-";
  static constexpr std::size_t RANDOM_LETTERS = 6;
  static constexpr std::string_view SUFFIX = ".tmp";

  // Claims a new name in the folder open at `folder_fd` and creates the file for writing, with
  // `mode` less the umask. The folder's descriptor must stay open as long as the file exists.
  static Result<std::unique_ptr<TemporaryFile>> create(int folder_fd, mode_t mode);

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file unless it was renamed.
  ~TemporaryFile();

  // Open until close(); -1 after.
  int fd() const { return fd_.get(); }
  const char* name() const;
  Result<void> close();
  // Puts the file in place of `target`, in the same folder. A signal finds either the temporary
  // file or the new content in place, never both, never neither.
  Result<void> rename_to(const std::string& target);
  // The same, but only while no file has the name `target`: one that appears there at any
  // moment before is left as it is, and the failure is "file exists" (EEXIST). Where the file
  // system cannot rename so, the file is linked under the new name, which fails the same way
  // on a name taken, and its own name is then removed.
  Result<void> place_as_new(const std::string& target);
  // Why the temporary name could not be removed after the file was linked under its new one,
  // or nothing. Such a name stays in the registry, so that a signal that ends the program tries
  // again, for as long as the program lives.
  const std::optional<Failure>& kept_name() const { return kept_name_; }

  // An entry of the registry; only this unit looks inside.
  struct Slot;

 private:
  explicit TemporaryFile(Slot& slot) : slot_(slot) {}
  static void remove_all(void* unused);
  void forget();

  // The entry of the registry that the signal handler reads.
  Slot& slot_;
  bool exists_ = false;
  FileDescriptor fd_;
  std::optional<Failure> kept_name_;
};
