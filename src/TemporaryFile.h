#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "FileDescriptor.h"
#include "Result.h"

// A new file under a name of its own, beside the file it is to replace, removed again unless it
// is renamed into place.
//
// Every file that exists is kept in a registry that a signal handler reads. While there is one,
// each signal whose default action ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF) first removes them, then ends
// the program as it would have. A signal the program ignores stays ignored, and one it handles
// itself is left to its handler. SIGXFSZ that the file size limit raises is no signal to end
// on: the write that crossed the limit fails with "file too large" instead.
//
// A file remembers the process that made it, so a forked child never removes its parent's file.
// The registry is a fixed table that is never freed, so a handler that runs on another thread
// while a file comes or goes reads nothing that has gone.
class TemporaryFile {
 public:
  static constexpr std::string_view PREFIX = "city-save-";
  static constexpr std::size_t RANDOM_LETTERS = 6;
  static constexpr std::string_view SUFFIX = ".tmp";

  // Claims a new name in the folder open at `folder_fd` and creates the file for writing, with
  // `mode` less the umask. The folder's descriptor must stay open as long as the file exists.
  static Result<std::unique_ptr<TemporaryFile>> create(int folder_fd, mode_t mode);

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file unless it was renamed.
  ~TemporaryFile();

  // Open until close(); -1 after.
  int fd() const { return fd_.get(); }
  const char* name() const;
  Result<void> close();
  // Puts the file in place of `target`, in the same folder. A signal finds either the temporary
  // file or the new content in place, never both, never neither.
  Result<void> rename_to(const std::string& target);

  // Removes every temporary file this process has made, and only calls what is safe in a signal
  // handler: for a handler of the program's own that is about to end it, since a signal the
  // program handles itself is left to its handler.
  static void remove_all();

  // The signals that remove the files first.
  static constexpr std::array<int, 12> GUARDED_SIGNALS{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,
                                                       SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,
                                                       SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

  // An entry of the registry; only this unit looks inside.
  struct Slot;

 private:
  explicit TemporaryFile(Slot& slot) : slot_(slot) {}
  static void on_signal(int signal_number, siginfo_t* info, void* context);
  void forget();

  // The entry of the registry that the signal handler reads.
  Slot& slot_;
  bool exists_ = false;
  FileDescriptor fd_;
};
