#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The permissions a save file gets: those of the file it replaces, or the usual ones for a new
// file. The temporary file starts readable by its owner only.
mode_t permissions_for(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. A failure here leaves the new file in place, so it is not
// reported as a failed save.
void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool AtomicFile::write(const std::string& path, std::string_view content) {
  if (path.empty()) {
    return false;
  }
  std::string temporary_name = path + ".XXXXXX";
  std::vector<char> name_buffer(temporary_name.begin(), temporary_name.end());
  name_buffer.push_back('\0');
  const int fd = ::mkostemp(name_buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  temporary_name = name_buffer.data();

  bool written =
      write_all(fd, content) && ::fchmod(fd, permissions_for(path)) == 0 && ::fsync(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temporary_name.c_str(), path.c_str()) != 0) {
    ::unlink(temporary_name.c_str());
    return false;
  }
  sync_directory(directory_of(path));
  return true;
}
