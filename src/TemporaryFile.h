#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <atomic>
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
// the program as it would have, or reaches the handler the program had. A signal the program
// ignores stays ignored. SIGXFSZ that the file size limit raises is no signal to end on: the
// write that crossed the limit fails with "file too large" instead.
//
// A file remembers the process that made it, so a forked child never removes its parent's file.
// The registry serves one thread, as the game has.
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
  const char* name() const { return name_; }
  Result<void> close();
  // Puts the file in place of `target`, in the same folder. A signal finds either the temporary
  // file or the new content in place, never both, never neither.
  Result<void> rename_to(const std::string& target);

  // The signals that remove the files first.
  static constexpr std::array<int, 12> GUARDED_SIGNALS{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,
                                                       SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,
                                                       SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

 private:
  TemporaryFile(int folder_fd);
  static void on_signal(int signal_number, siginfo_t* info, void* context);
  void forget();

  // What the handler reads: published before the file is made and changed only while the
  // guarded signals are held off.
  const int folder_fd_;
  const pid_t owner_;
  char name_[PREFIX.size() + RANDOM_LETTERS + SUFFIX.size() + 1] = {};
  std::atomic<TemporaryFile*> next_{nullptr};
  volatile sig_atomic_t exists_ = 0;

  FileDescriptor fd_;
};
