#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

// Which file a name leads to, as a save to that name finds it (SaveTarget): its device and inode,
// which tell one file from another whatever the names, and its size and last modification, which
// tell that it changed since it was looked at.
class FileIdentity {
 public:
  // The file that a save to `name` would replace; nothing where there is none yet, or where the
  // save would refuse the name (it says why itself).
  static std::optional<FileIdentity> of(const std::string& name);
  // Whether a save to `name` would replace a file other than `own` (the file the city was loaded
  // from or last saved to; empty for none), whatever names lead to either.
  static bool is_another_file(const std::string& name, const std::string& own);

  bool is_same_file(const FileIdentity& other) const;
  // The same file, of the same size and modified at the same time.
  bool is_unchanged(const FileIdentity& other) const;

 private:
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};
