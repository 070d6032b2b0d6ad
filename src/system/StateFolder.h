#pragma once

#include <sys/stat.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AppendFile.h"
#include "FileDescriptor.h"
#include "FileText.h"
#include "Result.h"

// The folder where the game keeps the player's files that are not saves (the journals of the
// games in play, the stories kept beside saved cities): $XDG_STATE_HOME/city, or
// ~/.local/state/city where XDG_STATE_HOME is not set to a full path.
//
// What is kept there tells the player's cities and what they did, so the folder is the player's
// alone. It is made, with any folder missing on the way, readable by its owner only (0700);
// one that exists is refused when it is a symbolic link, not a folder, another user's, or one
// that others may write in, as version control and editors refuse such places; one that others
// may only read is made private again. Every file in it is reached through the folder once
// opened, a link never followed, and made readable by the player alone (0600).
class StateFolder {
 public:
  // The folder's path from the environment's XDG_STATE_HOME and HOME (either may be null), or,
  // without HOME, the home folder that the user database gives; the reason when there is none.
  static Result<std::string> path_from(const char* state_home, const char* home);
  // The same from this process's environment.
  static Result<std::string> default_path();

  // Opens the folder at `path` (a full path), making it and the folders before it where they
  // are missing; the reason it cannot be used, in words that follow its name.
  static Result<StateFolder> open(const std::string& path);

  StateFolder(StateFolder&&) = default;
  StateFolder& operator=(StateFolder&&) = default;
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }
  // A file of the folder by its full name, for messages.
  std::string path_of(const std::string& name) const;

  // The names in the folder that end with `suffix`, in no particular order.
  Result<std::vector<std::string>> names_ending(std::string_view suffix) const;
  // A new file, for appending; "file exists" (EEXIST) where the name is taken.
  Result<AppendFile> create(const std::string& name) const;
  // A file of the folder, read whole.
  Result<FileText> read(const std::string& name) const;
  // What the file of that name is, a link not followed.
  Result<struct stat> status(const std::string& name) const;
  // Puts `pieces`, one after the other, in place of the file `name` (or as a new one) all at
  // once, durably: whoever reads it finds the old content or the new, never a mixture.
  Result<void> replace(const std::string& name, std::span<const std::string_view> pieces) const;
  // Gives the file `from` the name `to`, in place of any file of that name.
  Result<void> rename(const std::string& from, const std::string& to) const;
  Result<void> remove(const std::string& name) const;
  // Makes the names in the folder durable, after a rename or a removal.
  void sync() const;

 private:
  StateFolder(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::string path_;
  FileDescriptor fd_;
};
