// A process is told from every other by its number, its start and the machine's boot: one that
// ended, even one that no one has waited for yet, is not running, nor is a process that took its
// number, whatever its name holds.

#include "ProcessIdentity.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// A child that waits, renamed as given, until it is told to end (its pipe closes).
class WaitingChild {
 public:
  explicit WaitingChild(const char* name) {
    int channel[2];
    EXPECT_EQ(::pipe(channel), 0);
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(channel[1]);
      ::close(ready[0]);
      ::prctl(PR_SET_NAME, name);
      char byte = 'r';
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(channel[0], &byte, 1);
      ::_exit(0);
    }
    ::close(channel[0]);
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    end_ = channel[1];
  }
  ~WaitingChild() {
    end();
    reap();
  }
  pid_t pid() const { return pid_; }
  // Tells it to end, and waits until it has (a zombie, not yet reaped).
  void end() {
    if (end_ >= 0) {
      ::close(end_);
      end_ = -1;
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    }
  }
  void reap() {
    if (pid_ > 0) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

 private:
  pid_t pid_ = 0;
  int end_ = -1;
};

TEST(ProcessIdentityTest, ThisProcessRuns) {
  const Result<ProcessIdentity> self = ProcessIdentity::of_self();
  ASSERT_TRUE(self) << self.error();
  EXPECT_EQ(self.value().pid, ::getpid());
  EXPECT_GT(self.value().start_ticks, 0u);
  EXPECT_FALSE(self.value().boot_id.empty());
  EXPECT_TRUE(self.value().is_running());
}

// A name may hold spaces and parentheses, which /proc/PID/stat shows as they are.
TEST(ProcessIdentityTest, AnEndedProcessDoesNotRunWhateverItsName) {
  for (const char* name : {"city", "a) (b c) d", ")", "x 1 2 3 4"}) {
    SCOPED_TRACE(name);
    WaitingChild child(name);
    const Result<ProcessIdentity> found = ProcessIdentity::of(child.pid());
    ASSERT_TRUE(found) << found.error();
    const ProcessIdentity identity = found.value();
    EXPECT_TRUE(identity.is_running());
    ProcessIdentity later = identity;
    later.start_ticks += 1;
    EXPECT_FALSE(later.is_running()) << "another process of the same number";
    ProcessIdentity other_boot = identity;
    other_boot.boot_id = "another boot";
    EXPECT_FALSE(other_boot.is_running());
    child.end();
    EXPECT_FALSE(identity.is_running()) << "a zombie has ended";
    child.reap();
    EXPECT_FALSE(identity.is_running());
  }
  EXPECT_FALSE(ProcessIdentity{}.is_running());
}

}  // namespace
