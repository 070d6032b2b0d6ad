#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool filled[3] = {};

}  // namespace

bool StandardStreams::fill_closed() {
  // In order, so that each one closed is the lowest free number when it is opened.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) {
      continue;
    }
    const int opened = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
    if (opened != fd) {
      if (opened >= 0) {
        ::close(opened);
      }
      return false;
    }
    filled[fd] = true;
  }
  return true;
}

bool StandardStreams::is_own(int fd) {
  return fd >= 0 && fd < 3 && !filled[fd];
}
