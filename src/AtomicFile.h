#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Replaces a file's content all at once: the new content goes to a temporary file beside the
// target, reaches the disk, and is then renamed over the target. Whoever reads the target sees
// the old content or the new, never a mixture, even if the writer dies half-way.
//
// Through a symlink, the file it names is replaced and the link stays a link; a dangling link
// creates the file it names. Anything that is not a regular file, and a file the player may not
// write, is refused and left as it is. The new file keeps the old one's permissions (without
// set-user-ID, set-group-ID and sticky) and, where the process may give them, its owner and
// group; a new file gets what the umask gives.
//
// The temporary file is named TEMPORARY_PREFIX, six letters or digits, then TEMPORARY_SUFFIX,
// whatever the target is called: any name the file system takes can be saved to, and a file
// that a crash left behind is easy to spot. SIGINT, SIGTERM and SIGHUP while it exists remove it
// before the program ends as the signal would have ended it.
class AtomicFile {
 public:
  static constexpr std::string_view TEMPORARY_PREFIX = "city-save-";
  static constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

  // Starts replacing the file at `path`; error() tells whether it could.
  explicit AtomicFile(const std::string& path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the temporary file unless commit() succeeded.
  ~AtomicFile();

  // Appends to the new content. False once anything has failed; later calls then do nothing.
  bool write(std::string_view bytes);
  // Makes the new content durable and puts it in place. False, with the target as it was, when
  // anything failed.
  bool commit();

  // Why the file cannot be replaced, in a few words; empty while all is well.
  const std::string& error() const { return error_; }

 private:
  bool find_target(const std::string& path);
  bool create_temporary(mode_t mode);
  bool flush();
  void keep_owner();
  void fail(int error_number);
  void fail(const std::string& reason);
  void discard();
  void stop_guarding();
  static void on_signal(int signal_number);

  // Where the target really is, and what is there now.
  std::string folder_;
  std::string name_;
  bool exists_ = false;
  uid_t old_owner_ = 0;
  gid_t old_group_ = 0;
  // The permissions the new file gets when it is committed, unless it was created with them.
  mode_t mode_ = 0;
  bool set_mode_ = false;

  int folder_fd_ = -1;
  int fd_ = -1;
  std::string buffer_;
  bool committed_ = false;
  std::string error_;

  // What the signal handler reads: the temporary file, by the folder's descriptor and its name
  // of fixed length, and the next file being saved, when there are several.
  char temporary_[32] = {};
  AtomicFile* next_guarded_ = nullptr;
  bool guarded_ = false;
};
