#pragma once

#include <sys/stat.h>

#include <cstdint>

// What tells one state of a file from another without reading it: which file it is (its device
// and inode, which a rename keeps and a save that puts a new file in place changes), its size
// and when its content last changed. A file whose stamp is the same has not been written since,
// but for a write that keeps the size within the clock's step; its text's checksum (FileText)
// tells those apart too.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;

  static FileStamp of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec),
            static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
  }
  bool is_same_file(const FileStamp& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator==(const FileStamp&) const = default;
};
