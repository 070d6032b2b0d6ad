#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Result.h"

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

// The system's words for an error, in the lower case of the game's messages, so that a save and
// a load refused for the same cause say the same thing.
inline std::string system_reason(int error_number) {
  std::string reason = std::strerror(error_number);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return reason;
}

// The failure of a system call, in those words, with its error number.
inline Failure system_failure(int error_number) {
  return Failure{system_reason(error_number), error_number};
}
