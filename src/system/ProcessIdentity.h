#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "Result.h"

// A process as it can be told apart from every other, even one that took its number after it
// ended: its number, when it started (in clock ticks since the machine booted, as
// /proc/PID/stat gives it) and which boot of the machine that was.
struct ProcessIdentity {
  pid_t pid = 0;
  std::uint64_t start_ticks = 0;
  std::string boot_id;

  // This process, or the running process of that number.
  static Result<ProcessIdentity> of_self();
  static Result<ProcessIdentity> of(pid_t pid);
  // Whether that very process still runs: one of that number, started then, since this boot,
  // that has not ended (a zombie that no one has waited for has ended). Where /proc cannot tell
  // (it is not mounted, say), a process of that number that exists counts as running.
  bool is_running() const;

  bool operator==(const ProcessIdentity&) const = default;
};
