#pragma once

#include <cstdint>
#include <string>

#include "FileStamp.h"
#include "Result.h"

// A regular file read whole, with the stamp of the very file that was read (taken from the
// descriptor it was read through, not looked up again by name) and its text's checksum. It is
// read as a load reads: opened without waiting, looked at before anything is read, refused
// unless it is a regular file, and read without ever waiting.
struct FileText {
  std::string text;
  FileStamp stamp;
  std::uint64_t checksum = 0;

  // The file at `path`, links followed; the reason when it cannot be read whole.
  static Result<FileText> read(const std::string& path);
  // The file `name` in the folder open at `folder_fd`, a link refused.
  static Result<FileText> read_in(int folder_fd, const std::string& name);
  // The checksum a text's file has.
  static std::uint64_t checksum_of(std::string_view text);
  // Where the file at `path` really is: a full path with no link and no "." or ".." in it;
  // empty when it cannot be told (the file, or a folder on its way, is missing).
  static std::string real_path(const std::string& path);
};
