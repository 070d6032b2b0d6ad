/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it with the
 * object. The free functions work on any path, in binary mode, so line endings and null bytes stay
 * as they are.
 */
#include "TempDir.h"

#include <stdlib.h>
#include <sys/xattr.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "city_test.XXXXXX").string();
  // mkdtemp replaces the six X's in this buffer, so afterwards the pattern holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing out of the destructor, which would
  // end the program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const {
  return (path_ / name).string();
}

std::set<std::string> TempDir::names() const {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(path_)) {
    found.insert(entry.path().filename().string());
  }
  return found;
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::optional<std::string> extended_attribute(const std::filesystem::path& path,
                                              const std::string& name) {
  // A value longer than 256 bytes makes the call fail, which gives nullopt too.
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
  return size < 0 ? std::nullopt
                  : std::optional(std::string(value, static_cast<std::size_t>(size)));
}
