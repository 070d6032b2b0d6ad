#include "FileAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "FileKind.h"

namespace {

constexpr std::string_view ACCESS_LIST = "system.posix_acl_access";
// Bound to the old file and not to be carried to a new one: a default list belongs to folders,
// capabilities would outlive the set-user-ID bit that the save drops, and integrity records
// vouch for the old content.
constexpr std::string_view LEFT_BEHIND[] = {"system.posix_acl_default", "security.capability",
                                            "security.ima", "security.evm"};

// An access list as the kernel stores it: a 4-byte version, then entries of a 2-byte tag, 2-byte
// permissions and a 4-byte id, all little-endian.
constexpr std::size_t LIST_HEADER = 4;
constexpr std::size_t LIST_ENTRY = 8;
constexpr unsigned OWNING_GROUP = 0x04;
constexpr unsigned OTHER = 0x20;

bool is_access_control(std::string_view name) {
  return name.substr(0, 7) == "system.";
}

bool not_allowed(int error_number) {
  return error_number == ENOTSUP || error_number == EPERM || error_number == EACCES;
}

unsigned little_endian_16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The list with the owning group's permissions cut down to those of "other".
std::string narrowed(std::string list) {
  unsigned other = 0;
  for (std::size_t at = LIST_HEADER; at + LIST_ENTRY <= list.size(); at += LIST_ENTRY) {
    if (little_endian_16(list, at) == OTHER) {
      other = little_endian_16(list, at + 2);
    }
  }
  for (std::size_t at = LIST_HEADER; at + LIST_ENTRY <= list.size(); at += LIST_ENTRY) {
    if (little_endian_16(list, at) == OWNING_GROUP) {
      const unsigned kept = little_endian_16(list, at + 2) & other;
      list[at + 2] = static_cast<char>(kept & 0xff);
      list[at + 3] = static_cast<char>(kept >> 8);
    }
  }
  return list;
}

Failure unreadable(int error_number) {
  return Failure{"cannot read the file's extended attributes: " + system_reason(error_number)};
}

Failure list_not_copied(int error_number) {
  return Failure{"cannot copy the file's access control list: " + system_reason(error_number)};
}

// Reads the whole of what `call` gives into `into`, growing it while the size changes under it.
template <typename Call>
bool read_whole(std::string& into, Call call) {
  while (true) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) {
      return false;
    }
    into.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : call(into.data(), into.size());
    if (got >= 0) {
      into.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
}

}  // namespace

// Attributes can only be read through a descriptor open for reading, which a file the player
// may write but not read cannot give; its name under /proc/self/fd reaches it all the same.
Result<FileAttributes> FileAttributes::read(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::string names;
  if (!read_whole(names, [&](char* into, std::size_t size) {
        return ::listxattr(path.c_str(), into, size);
      })) {
    if (errno == ENOTSUP) {
      return FileAttributes{};  // a file system without attributes has no access list either
    }
    return unreadable(errno);
  }
  FileAttributes attributes;
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = std::min(names.find('\0', start), names.size());
    const std::string name = names.substr(start, end - start);
    start = end + 1;
    bool left_behind = name.empty();
    for (std::string_view kept : LEFT_BEHIND) {
      left_behind = left_behind || name == kept;
    }
    if (left_behind) {
      continue;
    }
    std::string value;
    if (!read_whole(value, [&](char* into, std::size_t size) {
          return ::getxattr(path.c_str(), name.c_str(), into, size);
        })) {
      if (errno == ENODATA) {
        continue;  // removed since it was listed
      }
      if (!is_access_control(name) && not_allowed(errno)) {
        continue;  // "trusted.*" of a process that may not see it, and the like
      }
      return unreadable(errno);
    }
    if (name == ACCESS_LIST) {
      attributes.access_list_ = std::move(value);
    } else {
      attributes.attributes_.emplace_back(name, std::move(value));
    }
  }
  return attributes;
}

// The access list goes last, so it is never followed by anything that could fail and leave a
// new file with the list but without what else the old file had; the permission bits the save
// sets afterwards agree with it (the group bits of a file with a list are its mask).
Result<void> FileAttributes::give_to(int fd, bool same_group) const {
  for (const auto& [name, value] : attributes_) {
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) {
      continue;
    }
    if (is_access_control(name)) {
      return list_not_copied(errno);
    }
    if (!not_allowed(errno)) {
      return Failure{"cannot copy the file's extended attributes: " + system_reason(errno)};
    }
  }
  if (!access_list_) {
    if (::fremovexattr(fd, ACCESS_LIST.data()) != 0 && errno != ENODATA && errno != ENOTSUP) {
      return list_not_copied(errno);
    }
    return {};
  }
  const std::string list = same_group ? *access_list_ : narrowed(*access_list_);
  if (::fsetxattr(fd, ACCESS_LIST.data(), list.data(), list.size(), 0) != 0) {
    return list_not_copied(errno);
  }
  return {};
}
