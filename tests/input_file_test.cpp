// Opening a file to load: only a regular file is read, and nothing that is not one can make the
// game wait.

#include "InputFile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "City.h"
#include "GameEngine.h"
#include "LargeText.h"
#include "SaveFile.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// Longer than any load may take; a child still running after twice as long is stopped by its
// alarm.
constexpr auto TIME_LIMIT = std::chrono::seconds(5);

// Gives the path back only when the pipe was made. A failed mkfifo, a name already taken included,
// gives nullopt, which RefusedLoadTest turns into a skip.
std::optional<std::string> make_fifo(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) {
    return std::nullopt;
  }
  return path.string();
}

// Binding is what puts the socket's name in the folder. The name stays after the descriptor is
// closed, so the case is a socket file with no process behind it.
std::optional<std::string> make_socket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // `>=` keeps room for the closing NUL that the copy below takes along: with a sun_path of 108
  // bytes, a path of 107 fits and one of 108 is refused.
  if (path.string().size() >= sizeof address.sun_path) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.string().size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) {
    ::close(fd);
  }
  return bound ? std::optional(path.string()) : std::nullopt;
}

struct RefusedLoad {
  const char* name;
  // The name to load; nullopt when this system cannot make it.
  std::function<std::optional<std::string>(const fs::path& dir)> setup;
  // Compared whole with the loader's error, so a change of wording there has to be made here too.
  std::string reason;
  // Loaded by a player without privileges: as root, in a child that has given them up.
  bool unprivileged = false;
};

constexpr uid_t UNPRIVILEGED_ID = 65534;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedLoad. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedLoad& load, std::ostream* out) {
  *out << load.name;
}

class RefusedLoadTest : public testing::TestWithParam<RefusedLoad> {};

// The case is set up in this process and loaded in a child, so a load that blocks costs the child
// and not the whole test run.
TEST_P(RefusedLoadTest, SaysWhyWithinTheTimeLimit) {
  const RefusedLoad& load = GetParam();
  TempDir dir;
  const std::optional<std::string> name = load.setup(dir.path());
  if (!name) {
    GTEST_SKIP() << "this system cannot make the case";
  }
  // Root passes over file permissions, so a permission case would load for it. A tester who is not
  // root needs no change of user.
  const bool drop_root = load.unprivileged && ::geteuid() == 0;
  if (drop_root) {
    // The child must still be able to pass through the folder once it is unprivileged. Otherwise
    // the folder would refuse it with the same error, and the file's own mode would go untested.
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
  }
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::string> reason = run_in_child([&]() -> std::optional<std::string> {
    // The user goes last: after setuid the process may no longer change its groups. Clearing the
    // supplementary groups keeps root's from granting access.
    if (drop_root && (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_ID) != 0 ||
                      ::setuid(UNPRIVILEGED_ID) != 0)) {
      return std::nullopt;
    }
    const Result<std::unique_ptr<City>> loaded = SaveFile::load(*name);
    // A load that succeeds becomes a text too, so it shows up as a wrong reason and not as a load
    // that never returned.
    return std::optional(loaded ? std::string("a city was loaded") : loaded.error());
  });
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(reason) << "the load did not return";
  EXPECT_EQ(*reason, load.reason);
  EXPECT_LT(took, TIME_LIMIT);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedLoadTest,
    testing::Values(
        RefusedLoad{"Directory", [](const fs::path& dir) { return std::optional(dir.string()); },
                    "it is a directory"},
        // Nobody ever writes to it: reading would wait for ever.
        RefusedLoad{"NamedPipeWithoutWriter",
                    [](const fs::path& dir) { return make_fifo(dir / "pipe"); },
                    "it is a named pipe"},
        RefusedLoad{"SymlinkToNamedPipe",
                    [](const fs::path& dir) {
                      // The relative target is looked up from the link's own folder, not the
                      // working directory. It need not exist yet when the link is made.
                      fs::create_symlink("pipe", dir / "link");
                      return make_fifo(dir / "pipe") ? std::optional((dir / "link").string())
                                                     : std::nullopt;
                    },
                    "it is a named pipe"},
        // Opened for reading only, which changes nothing.
        RefusedLoad{"Device",
                    [](const fs::path&) { return std::optional<std::string>("/dev/null"); },
                    "it is a device"},
        RefusedLoad{"Socket", [](const fs::path& dir) { return make_socket(dir / "socket"); },
                    "it is a socket"},
        RefusedLoad{"Missing",
                    [](const fs::path& dir) { return std::optional((dir / "absent").string()); },
                    "no such file or directory"},
        RefusedLoad{"MissingFolder",
                    [](const fs::path& dir) { return std::optional((dir / "no/city").string()); },
                    "no such file or directory"},
        RefusedLoad{"FileAsFolder",
                    [](const fs::path& dir) {
                      // The file stands where the path needs a folder, so the lookup of "city"
                      // below it fails before any content matters.
                      write_file(dir / "city.txt", "1\n150\n1\n0\n");
                      return std::optional((dir / "city.txt" / "city").string());
                    },
                    "not a directory"},
        RefusedLoad{"NameTooLong",
                    [](const fs::path& dir) {
                      // One byte more than the 255 that Linux file systems usually allow for a
                      // single name.
                      return std::optional((dir / std::string(256, 'n')).string());
                    },
                    "file name too long"},
        RefusedLoad{"PermissionDenied",
                    [](const fs::path& dir) {
                      // The same text loads in LoadsThroughASymlink, so only the mode can be the
                      // cause of the refusal.
                      write_file(dir / "city.txt", "1\n150\n1\n0\n");
                      fs::permissions(dir / "city.txt", fs::perms::none);
                      return std::optional((dir / "city.txt").string());
                    },
                    "permission denied", true},
        // A regular file whose first read fails: the start of the process's memory is never
        // mapped.
        RefusedLoad{"ReadError",
                    [](const fs::path&) { return std::optional<std::string>("/proc/self/mem"); },
                    "input/output error"}),
    [](const testing::TestParamInfo<RefusedLoad>& info) { return std::string(info.param.name); });

// The game says why and shows the start menu again, where a new game can begin.
TEST(InputFileTest, GameComesBackFromANamedPipe) {
  TempDir dir;
  const std::optional<std::string> pipe = make_fifo(dir.path() / "pipe");
  ASSERT_TRUE(pipe);
  const std::optional<std::string> output = run_in_child([&] {
    // "2" chooses Load Game, the path answers the filename prompt, "1" chooses New Game from the
    // menu shown again, and "10" answers the grid size. The output is compared only up to that
    // last prompt.
    std::istringstream in("2\n" + *pipe + "\n1\n10\n9\n");
    std::ostringstream out;
    GameEngine game(Console{in, out});
    game.run();
    return std::optional(out.str());
  });
  ASSERT_TRUE(output) << "the game did not return";
  const std::string start_menu = "Please select:\n1. New Game\n2. Load Game\n> ";
  // Typed input is not echoed into the string stream, so the error follows the filename prompt on
  // the same line.
  const std::string expected_start = start_menu + "Please enter the filename: Cannot load " +
                                     *pipe + ": it is a named pipe\n" + start_menu +
                                     "Please enter grid size (Even number in 10 - 20): ";
  EXPECT_EQ(output->substr(0, expected_start.size()), expected_start);
}

// Every byte, across the pieces it is read in, NUL bytes included.
TEST(InputFileTest, ReadsTheWholeFile) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 200000; ++i) {
    // The largest product, 199999 * 7919 = 1583792081, still fits an int. As 7919 is odd, each run
    // of 256 bytes holds every value once, starting 0, 239, 222.
    content += static_cast<char>((i * 7919) % 256);
  }
  write_file(dir.path() / "city.txt", content);
  Result<std::unique_ptr<InputFile>> opened = InputFile::open(dir.file("city.txt"));
  ASSERT_TRUE(opened) << opened.error();
  // The stream belongs to the object inside `opened`, which must outlive this reference.
  InputFile& file = *opened.value();
  // These iterators take bytes straight from the stream's buffer, so whitespace is kept, which
  // formatted reading with >> would skip.
  const std::string read(std::istreambuf_iterator<char>(file.stream()), {});
  EXPECT_EQ(read, content);
  EXPECT_FALSE(file.stream().bad());

  // A character at a time, then reads larger than a piece, as the loader asks: the same bytes
  // in the same order.
  Result<std::unique_ptr<InputFile>> reopened = InputFile::open(dir.file("city.txt"));
  ASSERT_TRUE(reopened) << reopened.error();
  InputFile& again = *reopened.value();
  // The ten spare bytes make the last read ask for more than is left: 100009 bytes wanted, 99999
  // there.
  std::string mixed(content.size() + 10, '\0');
  mixed[0] = static_cast<char>(again.stream().get());
  again.stream().read(mixed.data() + 1, 100000);
  ASSERT_EQ(again.stream().gcount(), 100000);
  again.stream().read(mixed.data() + 100001, static_cast<std::streamsize>(mixed.size() - 100001));
  EXPECT_EQ(again.stream().gcount(), static_cast<std::streamsize>(content.size() - 100001));
  // The short read set eof and fail but must not set bad, which is kept for real errors. The spare
  // NULs are cut off before comparing.
  mixed.resize(content.size());
  EXPECT_EQ(mixed, content);
  EXPECT_FALSE(again.stream().bad());
}

// Opening succeeds here and only the read fails. The bad bit is what tells this failure from an
// empty file, which would merely reach its end.
TEST(InputFileTest, FailedReadMarksTheStreamBad) {
  Result<std::unique_ptr<InputFile>> opened = InputFile::open("/proc/self/mem");
  ASSERT_TRUE(opened) << opened.error();
  InputFile& file = *opened.value();
  char byte = 0;
  file.stream().read(&byte, 1);
  EXPECT_TRUE(file.stream().bad());
}

TEST(InputFileTest, LoadsThroughASymlink) {
  TempDir dir;
  write_file(dir.path() / "city.txt", "1\n150\n1\n0\n");
  // A link to a regular file is accepted, unlike the link to a pipe above: what counts is the kind
  // of file it leads to.
  fs::create_symlink("city.txt", dir.path() / "link.txt");
  const Result<std::unique_ptr<City>> loaded = SaveFile::load(dir.file("link.txt"));
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_SAME_TEXT(SaveFile::text(*loaded.value()), "1\n150\n1\n0\n");
}

}  // namespace
