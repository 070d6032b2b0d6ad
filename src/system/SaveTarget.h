#pragma once

#include <sys/stat.h>

#include <string>

#include "FileDescriptor.h"
#include "Result.h"

// Where a save puts its file: the folder, open, and the name the file takes in it, found as the
// kernel would follow the name the player gave.
//
// The name is followed a part at a time, and symlinks on the way are followed too, under the
// kernel's rule for shared folders (fs.protected_symlinks): in a sticky folder that everyone may
// write, only a link of the player's own or of the folder's owner is followed. The rule holds
// whether or not the system enforces it.
//
// What is found there is checked before anything is written. Refused, and left as they are:
// the game's own standard input, output or error (those open when it started), and its own
// program, by whatever name; anything but a regular file; a file the player may not write; a
// folder marked append-only or immutable. A link in /proc to a file is followed only where the
// path it gives leads to the very file that the kernel reaches through it; one to a folder (a
// process's root or working folder) leads into the folder that the kernel reaches, and the rest
// of the name is walked from there, in whatever mount namespace that folder is.
class SaveTarget {
 public:
  static Result<SaveTarget> resolve(const std::string& path);

  int folder_fd() const { return folder_fd_.get(); }
  // The folder as the player would write it, for messages.
  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }
  // The file that the save replaces, open only to look at it (O_PATH); closed when there is
  // none yet.
  const FileDescriptor& existing() const { return existing_; }
  bool exists() const { return existing_.is_open(); }
  // What the existing file was when it was found.
  const struct stat& status() const { return status_; }

 private:
  SaveTarget() = default;

  FileDescriptor folder_fd_;
  std::string folder_;
  std::string name_;
  FileDescriptor existing_;
  struct stat status_ {};
};
