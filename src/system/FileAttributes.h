#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Result.h"

// The extended attributes of a file, its POSIX access control list among them, to be given to
// the file that replaces it.
//
// What each kind may do: an access control list ("system.*") must be copied, or the save is
// refused, since the new file would otherwise give some user or group other access than the old
// one gave. Other attributes ("user.*", "trusted.*", "security.*") are copied where the file
// system and the process allow. File capabilities are dropped, as set-user-ID is.
class FileAttributes {
 public:
  // Reads the attributes of the file open at `fd`, which may be open with O_PATH alone.
  static Result<FileAttributes> read(int fd);

  bool has_access_list() const { return access_list_.has_value(); }

  // Gives them to the new file open at `fd`, whose owner and group are already settled. When
  // the new file is not in the old file's group, the owning group's entry of the access list
  // keeps no more than "other" had: it now names another group. A new file without an access
  // list of the old file's loses any it inherited from its folder.
  Result<void> give_to(int fd, bool same_group) const;

 private:
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::optional<std::string> access_list_;
};
