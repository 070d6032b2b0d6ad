#pragma once

#include <optional>
#include <string>

#include "FileStamp.h"

// Which file a name leads to, as a save to that name finds it (SaveTarget): its stamp, whose
// device and inode tell one file from another whatever the names, and whose size and last
// modification tell that it changed since it was looked at.
class FileIdentity {
 public:
  // The stamp of the file that a save to `name` would replace; nothing where there is none yet,
  // or where the save would refuse the name (it says why itself).
  static std::optional<FileStamp> of(const std::string& name);
};
