#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

// A fresh folder for files, removed with everything in it when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The file `name` in the folder, as the string the game takes for a file name.
  std::string file(const std::string& name) const;
  // The names in the folder, hidden ones included: a temporary file left behind shows here.
  std::set<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// The value of a file's extended attribute, as bytes; nullopt when it has none of that name.
std::optional<std::string> extended_attribute(const std::filesystem::path& path,
                                              const std::string& name);

// A whole file, read or written byte for byte.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);
