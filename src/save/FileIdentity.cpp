/*
 * Identifies files by device and inode, so two names for one file compare equal. Names are
 * resolved the way a save resolves them, and size and modification time then show whether that
 * file changed.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

#include "Result.h"
#include "SaveTarget.h"

std::optional<FileIdentity> FileIdentity::of(const std::string& name) {
  const Result<SaveTarget> target = SaveTarget::resolve(name);
  if (!target || !target.value().exists()) {
    return std::nullopt;
  }
  const struct stat& status = target.value().status();
  FileIdentity found;
  found.device = status.st_dev;
  found.inode = status.st_ino;
  found.size = status.st_size;
  found.modified = status.st_mtim;
  return found;
}

bool FileIdentity::is_another_file(const std::string& name, const std::string& own) {
  const std::optional<FileIdentity> found = of(name);
  if (!found) {
    return false;
  }
  // With no file of its own, or one that is gone, whatever stands at the name counts as another
  // file.
  const std::optional<FileIdentity> city_file = own.empty() ? std::nullopt : of(own);
  return !city_file || !found->is_same_file(*city_file);
}

bool FileIdentity::is_same_file(const FileIdentity& other) const {
  return device == other.device && inode == other.inode;
}

bool FileIdentity::is_unchanged(const FileIdentity& other) const {
  return is_same_file(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}
