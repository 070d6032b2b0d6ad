// The Nth allocation fails, for N = 1, 2, 3... until the operation needs fewer: each time the
// game says it had not enough memory, or did the whole of what was asked, and the city and the
// files are as they were before, or as the whole operation leaves them. Allocations fail
// through this test's own operator new, so the game's code is the one that ships.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "City.h"
#include "CityGenerator.h"
#include "CityView.h"
#include "GameEngine.h"
#include "JournalReplay.h"
#include "LargeText.h"
#include "Recovery.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"
#include "TempDir.h"

namespace {

// The allocation that fails, counted from when it was armed; 0 for none.
int failing_allocation = 0;
int allocations_seen = 0;
bool failed = false;

void* allocate(std::size_t size) {
  if (failing_allocation != 0 && ++allocations_seen == failing_allocation) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  if (failing_allocation != 0 && ++allocations_seen == failing_allocation) {
    failed = true;
    throw std::bad_alloc();
  }
  const auto align = static_cast<std::size_t>(alignment);
  if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace {

namespace fs = std::filesystem;

// Fails the nth allocation of `operation`; says whether it came to that.
template <typename Operation>
bool with_failing_allocation(int nth, Operation operation) {
  allocations_seen = 0;
  failed = false;
  failing_allocation = nth;
  operation();
  failing_allocation = 0;
  return failed;
}

// The game's output in room taken beforehand: writing it needs no memory, so only the game's
// own allocations can fail.
class FixedOutput : public std::streambuf {
 public:
  FixedOutput() : room(1 << 20) { setp(room.data(), room.data() + room.size()); }
  std::string text() const { return std::string(pbase(), pptr()); }

 private:
  std::vector<char> room;
};

// The player's input in two parts: the action, then what checks its outcome. Allocations stop
// failing once the game asks for the second part, which it does only when the action is over.
class InputInTwoParts : public std::streambuf {
 public:
  InputInTwoParts(std::string action, std::string check)
      : action(std::move(action)), check(std::move(check)) {
    setg(this->action.data(), this->action.data(), this->action.data() + this->action.size());
  }

 protected:
  int_type underflow() override {
    if (on_check) {
      return traits_type::eof();
    }
    failing_allocation = 0;
    on_check = true;
    setg(check.data(), check.data(), check.data() + check.size());
    return check.empty() ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

 private:
  std::string action;
  std::string check;
  bool on_check = false;
};

CityGenerator::Options homes_and_mines() {
  CityGenerator::Options options;
  options.grid_size = 12;
  options.seed = 7;
  options.budget = 5000;
  return options;
}

struct Action {
  const char* name;
  // What the player types for the action, before the save that checks the city.
  std::string input;
  // Whether the city changes when the action is done whole.
  bool changes_city;
};

// Each action in the console, then a save of the city with nothing failing: the city saved is
// the one before the action, when the action was refused, or the one after it.
TEST(MemoryFaultTest, ConsoleActionsAreDoneWholeOrRefused) {
  const Action actions[] = {
      {"status", "5\n", false},
      {"map", "6\n", false},
      {"turn", "7\n", true},
      {"short info", "3\n1 1\n", false},
      {"save", "8\n{dir}/saved.txt\n", false},
  };
  const std::string before = CityGenerator::save_text(homes_and_mines());
  std::string after_turn;
  {
    std::unique_ptr<City> city = CityGenerator::city(homes_and_mines());
    city->move_to_next_turn();
    after_turn = SaveFile::text(*city);
  }
  for (const Action& action : actions) {
    int refusals = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(action.name) + ", allocation " + std::to_string(nth));
      TempDir dir;
      ASSERT_TRUE(CityGenerator::save_file(homes_and_mines(), dir.file("city.txt")));
      std::string input = action.input;
      if (const std::size_t at = input.find("{dir}"); at != std::string::npos) {
        input.replace(at, 5, dir.path().string());
      }
      InputInTwoParts parts(input, "8\n" + dir.file("check.txt") + "\n9\n");
      std::istream in(&parts);
      FixedOutput buffer;
      std::ostream out(&buffer);
      GameEngine game(Console{in, out}, dir.file("city.txt"));
      const bool fired = with_failing_allocation(nth, [&] { game.run(); });
      const std::string output = buffer.text();
      const bool refused = output.find(CityView::NOT_ENOUGH_MEMORY) != std::string::npos ||
                           output.find("not enough memory") != std::string::npos;
      refusals += refused ? 1 : 0;
      ASSERT_TRUE(fs::exists(dir.path() / "check.txt")) << output;
      const std::string expected = action.changes_city && !refused ? after_turn : before;
      EXPECT_EQ(first_difference(expected, read_file(dir.path() / "check.txt")), "");
      std::set<std::string> names{"city.txt", "check.txt"};
      if (action.input.starts_with("8") && !refused) {
        names.insert("saved.txt");
        EXPECT_EQ(first_difference(before, read_file(dir.path() / "saved.txt")), "");
      }
      EXPECT_EQ(dir.names(), names) << output;
      if (!fired || HasFailure()) {
        break;
      }
    }
    EXPECT_GT(refusals, 0) << action.name << ": no allocation failed in it";
  }
}

// The descriptors the process holds open.
std::set<std::string> open_descriptors() {
  std::set<std::string> open;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    open.insert(entry.path().filename().string());
  }
  return open;
}

// A load that runs short of memory at any point is refused with the reason, and nothing else:
// no descriptor stays open after it.
TEST(MemoryFaultTest, LoadIsWholeOrRefused) {
  TempDir dir;
  ASSERT_TRUE(CityGenerator::save_file(homes_and_mines(), dir.file("city.txt")));
  const std::string text = read_file(dir.path() / "city.txt");
  const std::string name = dir.file("city.txt");
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    std::optional<Result<std::unique_ptr<City>>> loaded;
    const std::set<std::string> open_before = open_descriptors();
    const bool fired = with_failing_allocation(nth, [&] { loaded.emplace(SaveFile::load(name)); });
    EXPECT_EQ(open_descriptors(), open_before);
    if (loaded->ok()) {
      EXPECT_EQ(first_difference(text, SaveFile::text(*loaded->value())), "");
    } else {
      EXPECT_EQ(loaded->error(), "not enough memory");
    }
    if (!fired) {
      EXPECT_TRUE(loaded->ok());
      break;
    }
  }
}

}  // namespace

// On the full screen, each key whose action needs memory runs short in turn: the game goes on,
// says so, and the city is the one before the key or the one the whole action leaves.
TEST(MemoryFaultTest, ScreenKeysAreDoneWholeOrRefused) {
  const std::string before = CityGenerator::save_text(homes_and_mines());
  std::string after_turn;
  {
    std::unique_ptr<City> city = CityGenerator::city(homes_and_mines());
    city->move_to_next_turn();
    after_turn = SaveFile::text(*city);
  }
  int refusals = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir;
    ASSERT_TRUE(CityGenerator::save_file(homes_and_mines(), dir.file("city.txt")));
    ScreenGame game(dir.file("city.txt"));
    ASSERT_NE(game.get_city(), nullptr) << game.get_message();
    const bool fired = with_failing_allocation(nth, [&] { game.press(ScreenKey::typed("n")); });
    EXPECT_FALSE(game.is_done());
    const bool refused = game.get_message() == CityView::NOT_ENOUGH_MEMORY;
    refusals += refused ? 1 : 0;
    const std::string now = SaveFile::text(*game.get_city());
    EXPECT_TRUE(now == before || now == after_turn) << first_difference(before, now);
    if (!fired || HasFailure()) {
      break;
    }
  }
  EXPECT_GT(refusals, 0) << "no allocation failed in the turn";
}

// The same with the game's journal: whichever allocation fails, the city is the one before the
// turn or after it, and the journal replays to that very city, or else the game says that the
// journal fails.
TEST(MemoryFaultTest, AJournaledKeyLosesNothingUnsaid) {
  const std::string before = CityGenerator::save_text(homes_and_mines());
  int refusals = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir;
    ASSERT_TRUE(CityGenerator::save_file(homes_and_mines(), dir.file("city.txt")));
    const std::string state = (dir.path() / "state").string();
    ScreenGame game(dir.file("city.txt"), {}, CityKeeper::in_folder(state));
    ASSERT_NE(game.get_city(), nullptr) << game.get_message();
    const bool fired = with_failing_allocation(nth, [&] { game.press(ScreenKey::typed("n")); });
    EXPECT_FALSE(game.is_done());
    refusals += game.get_message() == CityView::NOT_ENOUGH_MEMORY ? 1 : 0;
    const std::string now = SaveFile::text(*game.get_city());
    const bool said = game.get_message().starts_with("A crash would now lose");
    std::string replayed;
    for (const auto& entry : fs::directory_iterator(state)) {
      if (entry.path().extension() == ".journal") {
        CitySession session;
        JournalReplay replay(session);
        for (const JournalRecord::Any& record :
             Recovery::records_in(read_file(entry.path()), nullptr)) {
          EXPECT_TRUE(replay.apply(record)) << *replay.stopped();
        }
        replayed = session.has_city() ? SaveFile::text(session.city()) : "";
      }
    }
    EXPECT_TRUE(replayed == now || said) << "the journal lost what the city did, unsaid";
    EXPECT_TRUE(now == before || replayed != before || said);
    if (!fired || HasFailure()) {
      break;
    }
  }
  EXPECT_GT(refusals, 0) << "no allocation failed in the turn";
}

// The keys that show what the city knows beyond one cell, each allocation failing in turn: an
// overlay, the list of best cells. The game goes on and says so where a key could not be done,
// the city is as it was, and the screen is drawn all the same.
TEST(MemoryFaultTest, OverlaysAndBestCellsChangeNothingWhenMemoryRunsShort) {
  const std::string before = CityGenerator::save_text(homes_and_mines());
  for (const char* key : {"o", "b"}) {
    SCOPED_TRACE(key);
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("allocation " + std::to_string(nth));
      TempDir dir;
      ASSERT_TRUE(CityGenerator::save_file(homes_and_mines(), dir.file("city.txt")));
      ScreenGame game(dir.file("city.txt"));
      ASSERT_NE(game.get_city(), nullptr) << game.get_message();
      // A Hospital's gains: the overlay that works out the most.
      if (std::string(key) == "o") {
        game.press(ScreenKey::typed("o"));
      }
      const bool fired = with_failing_allocation(nth, [&] { game.press(ScreenKey::typed(key)); });
      EXPECT_FALSE(game.is_done());
      EXPECT_EQ(SaveFile::text(*game.get_city()), before);
      EXPECT_FALSE(game.has_unsaved_changes());
      const ScreenFrame frame = ScreenLayout::compose(game);
      EXPECT_FALSE(frame.lines.empty());
      if (!fired || HasFailure()) {
        EXPECT_EQ(game.get_mode(),
                  std::string(key) == "b" ? ScreenGame::Mode::BEST_CELLS : ScreenGame::Mode::PLAY);
        break;
      }
    }
  }
}
