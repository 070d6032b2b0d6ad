#pragma once

#include <sys/stat.h>

#include <string>

// Why a save or a load refuses a name that is something other than a regular file: what it is
// instead. Saving and loading give the same words for the same thing.
inline std::string not_a_regular_file(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "it is a directory";
  }
  if (S_ISFIFO(mode)) {
    return "it is a named pipe";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "it is a device";
  }
  if (S_ISSOCK(mode)) {
    return "it is a socket";
  }
  return "it is not a regular file";
}
