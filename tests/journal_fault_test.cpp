// Every system call of the journal fails in turn, once, with each of several errors, and a write
// also comes up short: the game goes on, the journal holds every record written before the fault
// and nothing after, a story is kept whole or not at all, and no temporary file is left. Then
// every call of a recovery fails in turn: it says why, or lists and replays what is there, and
// changes nothing in the folder. The calls fail through wrappers that the linker puts in their
// place in this test alone (-Wl,--wrap), so the game's code is the one that ships.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CityJournal.h"
#include "CitySession.h"
#include "JournalReplay.h"
#include "Recovery.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "TempDir.h"

namespace {

// The fault to make: the `nth` call of `call` since it was armed fails with `error`, or, for a
// write, comes up short.
struct Armed {
  const char* call = nullptr;
  int nth = 0;
  int error = 0;
  bool short_write = false;
  int seen = 0;
  bool fired = false;
};
Armed armed;

bool fire(const char* call) {
  if (armed.call == nullptr || std::strcmp(call, armed.call) != 0 || ++armed.seen != armed.nth) {
    return false;
  }
  armed.fired = true;
  errno = armed.error;
  return true;
}

}  // namespace

extern "C" {

int __real_open(const char* path, int flags, ...);
int __real_openat(int folder, const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* bytes, size_t size);
ssize_t __real_pwrite(int fd, const void* bytes, size_t size, off_t at);
ssize_t __real_read(int fd, void* bytes, size_t size);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_ftruncate(int fd, off_t size);
int __real_fstat(int fd, struct stat* status);
int __real_fstatat(int folder, const char* path, struct stat* status, int flags);
int __real_fchmod(int fd, mode_t mode);
int __real_renameat(int from_folder, const char* from, int to_folder, const char* to);
int __real_unlinkat(int folder, const char* path, int flags);
int __real_close(int fd);
int __real_mkdir(const char* path, mode_t mode);
DIR* __real_fdopendir(int fd);
struct dirent* __real_readdir(DIR* folder);

#define CITY_MODE_ARGUMENT(flags)                  \
  mode_t mode = 0;                                 \
  if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {    \
    va_list rest;                                  \
    va_start(rest, flags);                         \
    mode = static_cast<mode_t>(va_arg(rest, int)); \
    va_end(rest);                                  \
  }

int __wrap_open(const char* path, int flags, ...) {
  CITY_MODE_ARGUMENT(flags)
  return fire("open") ? -1 : __real_open(path, flags, mode);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
  CITY_MODE_ARGUMENT(flags)
  return fire("openat") ? -1 : __real_openat(folder, path, flags, mode);
}

ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
  if (fire("write")) {
    return armed.short_write ? __real_write(fd, bytes, size > 1 ? size / 2 : size) : -1;
  }
  return __real_write(fd, bytes, size);
}

ssize_t __wrap_pwrite(int fd, const void* bytes, size_t size, off_t at) {
  if (fire("pwrite")) {
    return armed.short_write ? __real_pwrite(fd, bytes, size > 1 ? size / 2 : size, at) : -1;
  }
  return __real_pwrite(fd, bytes, size, at);
}

ssize_t __wrap_read(int fd, void* bytes, size_t size) {
  return fire("read") ? -1 : __real_read(fd, bytes, size);
}

int __wrap_fsync(int fd) {
  return fire("fsync") ? -1 : __real_fsync(fd);
}

int __wrap_fdatasync(int fd) {
  return fire("fdatasync") ? -1 : __real_fdatasync(fd);
}

int __wrap_ftruncate(int fd, off_t size) {
  return fire("ftruncate") ? -1 : __real_ftruncate(fd, size);
}

int __wrap_fstat(int fd, struct stat* status) {
  return fire("fstat") ? -1 : __real_fstat(fd, status);
}

int __wrap_fstatat(int folder, const char* path, struct stat* status, int flags) {
  return fire("fstatat") ? -1 : __real_fstatat(folder, path, status, flags);
}

int __wrap_fchmod(int fd, mode_t mode) {
  return fire("fchmod") ? -1 : __real_fchmod(fd, mode);
}

int __wrap_renameat(int from_folder, const char* from, int to_folder, const char* to) {
  return fire("renameat") ? -1 : __real_renameat(from_folder, from, to_folder, to);
}

int __wrap_unlinkat(int folder, const char* path, int flags) {
  return fire("unlinkat") ? -1 : __real_unlinkat(folder, path, flags);
}

// Linux releases the descriptor even when close fails: so does the fault.
int __wrap_close(int fd) {
  if (fire("close")) {
    const int error = errno;
    __real_close(fd);
    errno = error;
    return -1;
  }
  return __real_close(fd);
}

int __wrap_mkdir(const char* path, mode_t mode) {
  return fire("mkdir") ? -1 : __real_mkdir(path, mode);
}

DIR* __wrap_fdopendir(int fd) {
  return fire("fdopendir") ? nullptr : __real_fdopendir(fd);
}

struct dirent* __wrap_readdir(DIR* folder) {
  return fire("readdir") ? nullptr : __real_readdir(folder);
}

}  // extern "C"

namespace {

using namespace JournalRecord;
namespace fs = std::filesystem;

struct Fault {
  const char* call;
  std::vector<int> errors;
  bool short_write = false;
};

// The errors each call may give on a file system that fills up, fails or turns read-only.
const std::vector<Fault> FAULTS = {
    {"open", {EACCES, EMFILE, EIO}},
    {"openat", {EACCES, ENOSPC, EDQUOT, EMFILE, EROFS, EIO}},
    {"write", {EIO, ENOSPC, EDQUOT, EFBIG, EINTR}, true},
    {"pwrite", {EIO, ENOSPC, EDQUOT, EFBIG, EINTR}, true},
    {"read", {EIO}},
    {"fsync", {EIO, ENOSPC}},
    {"fdatasync", {EIO, ENOSPC, EDQUOT}},
    {"ftruncate", {EIO, EPERM}},
    {"fstat", {EIO, EOVERFLOW}},
    {"fstatat", {EIO, EACCES}},
    {"fchmod", {EPERM, EROFS}},
    {"renameat", {EIO, ENOSPC, EROFS}},
    {"unlinkat", {EIO, EROFS, EBUSY}},
    {"close", {EIO, EINTR}},
    {"mkdir", {EACCES, EROFS, ENOSPC}},
    {"fdopendir", {ENOMEM, EMFILE}},
    {"readdir", {EIO}},
};

// Calls `scene` with each fault armed in turn: the first matching call fails, then the second,
// and so on, until the scene makes fewer calls than that. Gives the number of faults made, and
// the calls made to fail.
template <typename Scene>
int each_fault(Scene scene, std::set<std::string>& reached) {
  int made = 0;
  for (const Fault& fault : FAULTS) {
    std::vector<std::pair<int, bool>> kinds;
    for (int error : fault.errors) {
      kinds.emplace_back(error, false);
    }
    if (fault.short_write) {
      kinds.emplace_back(ENOSPC, true);
    }
    for (const auto& [error, short_write] : kinds) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(fault.call) + " call " + std::to_string(nth) + " " +
                     (short_write ? "short" : std::strerror(error)));
        Armed fault_to_make;
        fault_to_make.call = fault.call;
        fault_to_make.nth = nth;
        fault_to_make.error = error;
        fault_to_make.short_write = short_write;
        const bool fired = scene(fault_to_make);
        if (fired) {
          ++made;
          reached.insert(fault.call);
        }
        if (!fired || testing::Test::HasFatalFailure()) {
          break;
        }
      }
    }
  }
  return made;
}

const Founded FOUNDED{10, {1, 150, 0}};
const Built BUILT{5, {2, 2}, {1, 100, 0}};
const Turned TURNED{{2, 100, 0}};
const Built BUILT_AGAIN{3, {2, 3}, {2, 50, 0}};
const Undone UNDONE{{2, 100, 0}};
const FileState SAVED{"a.sav", "/saves/a.sav", {1, 2, 3, 4, 5}, 42};
const FileState RESCUED{"a.sav.save", "/saves/a.sav.save", {1, 3, 3, 4, 5}, 43};

// What a journal's game does, call by call, and the records each call adds.
struct Step {
  std::vector<Any> records;
};

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
  }
  return names;
}

std::vector<Any> records_in(const fs::path& file) {
  return Recovery::records_in(read_file(file), nullptr);
}

TEST(JournalFaultTest, NothingWrittenIsLostWhicheverCallFails) {
  const Game game{ProcessIdentity::of_self().value(), 1};
  const std::vector<Any> all = {game,         FOUNDED,     BUILT,  TURNED,
                                Saved{SAVED}, BUILT_AGAIN, UNDONE, Rescued{RESCUED}};
  const std::vector<Any> story = {FOUNDED, BUILT, TURNED, Saved{SAVED}};
  std::set<std::string> reached;
  const int made = each_fault(
      [&](const Armed& fault) {
        TempDir dir;
        const fs::path path = dir.path() / "state" / "city";
        std::vector<bool> succeeded;
        armed = fault;
        {
          Result<StateFolder> folder = StateFolder::open(path.string());
          if (folder) {
            CityJournal journal(folder.value(), game);
            succeeded.push_back(bool(journal.begin(std::vector<Any>{FOUNDED})));
            succeeded.push_back(bool(journal.record(BUILT)));
            succeeded.push_back(bool(journal.record(TURNED)));
            succeeded.push_back(bool(journal.saved(SAVED)));
            succeeded.push_back(bool(journal.record(BUILT_AGAIN)));
            succeeded.push_back(bool(journal.record(UNDONE)));
            succeeded.push_back(bool(journal.rescued(RESCUED)));
            succeeded.push_back(bool(journal.sync()));
          }
        }
        const bool fired = armed.fired;
        armed = Armed{};
        // The records that each call added, when all before it succeeded too.
        const std::size_t records_of_call[] = {2, 1, 1, 1, 1, 1, 1, 0};
        std::size_t kept = 0;
        for (std::size_t i = 0; i < succeeded.size() && succeeded[i]; ++i) {
          kept += records_of_call[i];
        }
        std::size_t journals = 0;
        for (const std::string& name : names_in(path)) {
          EXPECT_FALSE(name.starts_with("city-save-")) << "a temporary file is left: " << name;
          if (name.ends_with(".journal")) {
            ++journals;
            const std::vector<Any> records = records_in(path / name);
            EXPECT_GE(records.size(), kept) << name;
            EXPECT_LE(records.size(), all.size()) << name;
            for (std::size_t i = 0; i < records.size() && i < all.size(); ++i) {
              EXPECT_TRUE(records[i] == all[i]) << name << " record " << i;
            }
          } else if (name.ends_with(".story")) {
            EXPECT_EQ(records_in(path / name), story) << "a story is whole or not kept";
          }
        }
        EXPECT_LE(journals, 1u);
        if (kept > 0) {
          EXPECT_EQ(journals, 1u) << "the journal that began is gone";
        }
        if (succeeded.size() > 3 && succeeded[3]) {
          EXPECT_EQ(CityJournal::story_of(StateFolder::open(path.string()).value(), SAVED.real_path,
                                          SAVED.checksum)
                        .kind,
                    CityJournal::Story::Kind::MATCHES);
        }
        return fired;
      },
      reached);
  std::cout << "faults made in the journal's writes: " << made << "\n";
  EXPECT_EQ(reached,
            (std::set<std::string>{"open", "openat", "write", "pwrite", "fsync", "fdatasync",
                                   "fstat", "fstatat", "renameat", "close", "mkdir"}));
}

// A recovery only reads: whichever of its calls fails, it says why or lists what it could read,
// replays whole records only, and every file of the folder stays as it was.
TEST(JournalFaultTest, ARecoveryThatFailsChangesNothing) {
  TempDir dir;
  const fs::path path = dir.path() / "state" / "city";
  const Game game{ProcessIdentity{1, 1, "a boot long ago"}, 1};
  const std::vector<Any> records = {game, FOUNDED, BUILT, TURNED};
  {
    const StateFolder folder = StateFolder::open(path.string()).value();
    CityJournal journal(folder, game);
    ASSERT_TRUE(journal.begin(std::vector<Any>{FOUNDED}));
    ASSERT_TRUE(journal.record(BUILT));
    ASSERT_TRUE(journal.saved(SAVED));
    ASSERT_TRUE(journal.record(TURNED));
  }
  std::map<std::string, std::string> before;
  for (const std::string& name : names_in(path)) {
    before[name] = read_file(path / name);
  }
  std::set<std::string> reached;
  const int made = each_fault(
      [&](const Armed& fault) {
        armed = fault;
        std::size_t replayed = 0;
        bool whole = false;
        {
          Result<StateFolder> folder = StateFolder::open(path.string());
          if (folder) {
            const Result<std::vector<Recovery::Entry>> entries = Recovery::list(folder.value());
            if (entries && !entries.value().empty()) {
              const Recovery::Entry& entry = entries.value().front();
              // A game whose end cannot be read counts as running: named, not offered, and
              // its journal kept.
              EXPECT_TRUE(entry.is_offered() || entry.running);
              EXPECT_EQ(entry.actions_after_save, 1u);
              const Result<std::vector<Any>> read =
                  Recovery::records_of(folder.value(), entry.journal);
              if (read) {
                CitySession session;
                JournalReplay replay(session);
                for (const Any& record : read.value()) {
                  replayed += replay.apply(record) ? 1 : 0;
                }
                whole = !replay.stopped();
              }
            }
          }
        }
        const bool fired = armed.fired;
        armed = Armed{};
        if (replayed > 0) {
          EXPECT_TRUE(whole);
          EXPECT_EQ(replayed, 5u);
        }
        std::map<std::string, std::string> after;
        for (const std::string& name : names_in(path)) {
          after[name] = read_file(path / name);
        }
        EXPECT_EQ(after, before);
        return fired;
      },
      reached);
  std::cout << "faults made in recovery: " << made << "\n";
  EXPECT_EQ(reached, (std::set<std::string>{"open", "openat", "read", "fstat", "close", "fdopendir",
                                            "readdir"}));
}

// A game of the full screen whichever call of its journal fails: it plays every key as a game
// without a journal does, says at most once that the journal fails, and what journal it leaves
// replays to a city that it had on the way.
TEST(JournalFaultTest, TheScreenPlaysOnWhicheverCallFails) {
  using Key = ScreenKey;
  std::vector<Key> keys;
  for (const char c : std::string("n10")) {
    keys.push_back(Key::typed(std::string(1, c)));
  }
  keys.push_back(Key::pressed(Key::ENTER));
  for (const char c : std::string("e")) {
    keys.push_back(Key::typed(std::string(1, c)));
  }
  keys.push_back(Key::pressed(Key::RIGHT));
  for (const char c : std::string("snwa.sav")) {
    keys.push_back(Key::typed(std::string(1, c)));
  }
  keys.push_back(Key::pressed(Key::ENTER));
  for (const char c : std::string("nurd")) {
    keys.push_back(Key::typed(std::string(1, c)));
  }
  const std::string said = "A crash would now lose the changes since the last save";
  TempDir model_dir;
  std::vector<std::string> texts;
  {
    const fs::path before = fs::current_path();
    fs::current_path(model_dir.path());
    ScreenGame model(std::nullopt);
    model.resize(24, 80);
    for (const Key& key : keys) {
      model.press(key);
      if (model.get_city() != nullptr) {
        texts.push_back(SaveFile::text(*model.get_city()));
      }
    }
    fs::current_path(before);
  }
  std::set<std::string> reached;
  int journals_read = 0;
  const int made = each_fault(
      [&](const Armed& fault) {
        TempDir dir;
        const fs::path before = fs::current_path();
        fs::current_path(dir.path());
        const std::string state = (dir.path() / "state").string();
        int times_said = 0;
        std::string text;
        armed = fault;
        {
          ScreenGame game(std::nullopt, {}, CityKeeper::in_folder(state));
          game.resize(24, 80);
          times_said += game.get_message().starts_with(said) ? 1 : 0;
          // Each time the message line comes to say it.
          for (const Key& key : keys) {
            const std::string before_key = game.get_message();
            game.press(key);
            const std::string& after_key = game.get_message();
            times_said += after_key != before_key && after_key.starts_with(said) ? 1 : 0;
            times_said += game.sync_journal(false) ? 1 : 0;
          }
          text = SaveFile::text(*game.get_city());
        }
        const bool fired = armed.fired;
        armed = Armed{};
        fs::current_path(before);
        EXPECT_EQ(text, texts.back()) << "the game did not play every key";
        EXPECT_LE(times_said, 1);
        journals_read += names_in(state).empty() ? 0 : 1;
        for (const std::string& name : names_in(state)) {
          EXPECT_FALSE(name.starts_with("city-save-")) << "a temporary file is left: " << name;
          if (!name.ends_with(".journal")) {
            continue;
          }
          CitySession session;
          JournalReplay replay(session);
          for (const Any& record : records_in(fs::path(state) / name)) {
            EXPECT_TRUE(replay.apply(record)) << *replay.stopped();
          }
          if (session.has_city()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), SaveFile::text(session.city())),
                      texts.end())
                << "the journal leads to a city the game never had";
          }
        }
        return fired;
      },
      reached);
  std::cout << "faults made in the full screen's journal: " << made << "\n";
  EXPECT_GT(journals_read, made / 2) << "the folder was not looked at";
  EXPECT_TRUE(reached.contains("pwrite"));
  EXPECT_TRUE(reached.contains("fdatasync"));
}

}  // namespace
