/*
 * Plays a saved city on parallel arrays indexed by cell. load checks each code against KNOWN_KINDS
 * and counts each cell's neighbours once, so it has to succeed before the other methods give
 * meaningful figures. A turn and the status both start from totals, whose population feeds the
 * mines' revenue and whose growth rate feeds the homes' growth. After loading, only the
 * populations, the budget and the turn change. save writes them back in the layout load reads.
 */
#include "FlatCity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

// What the yardstick knows of each code a saved cell can hold, read from the rules on its own:
// the row of a code is its place. A code with no row is refused when loading, so that a kind of
// building added to the game stops the benchmarks with a message, rather than pass for a kind it
// happens to follow.
struct KnownKind {
  bool health;
  bool gold_mine;
  bool home;
  // For a health building, what it adds to the growth rate with no health neighbour.
  int contribution;
  // For a home, the inhabitants it holds with no neighbouring home.
  int room;
};
// The rows follow the order of FlatCity::Kind, whose values index this table directly: a new kind
// needs its row and its enumerator at the same place.
constexpr auto KNOWN_KINDS = std::to_array<KnownKind>({
    {false, false, false, 0, 0},   // an empty cell
    {true, false, false, 60, 0},   // Clinic
    {true, false, false, 360, 0},  // Hospital
    {false, false, false, 0, 0},   // Silver Mine
    {false, true, false, 0, 0},    // Gold Mine
    {false, false, true, 0, 50},   // House
    {false, false, true, 0, 250},  // Apartment
});

bool is_home(std::uint8_t kind) {
  return KNOWN_KINDS[kind].home;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int saturated(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

std::string system_error(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The numbers of a save file, one after the other, separated by any blanks.
class Numbers {
 public:
  explicit Numbers(const std::string& text) : next(text.data()), end(text.data() + text.size()) {}

  // Skips blanks by hand because from_chars skips none. When no number follows, or it does not fit
  // an int, returns false and leaves number as it was.
  bool read(int& number) {
    while (next != end && (*next == ' ' || (*next >= '\t' && *next <= '\r'))) {
      ++next;
    }
    const auto [past, error] = std::from_chars(next, end, number);
    next = past;
    return error == std::errc();
  }

 private:
  const char* next;
  const char* end;
};

// Returns an empty string once the whole file is in text, else the reason. The size is taken once
// from fstat, and the loop goes on after short reads until that many bytes have arrived.
std::string read_file(const std::string& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return system_error(file);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return system_error(file);
  }
  text.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // A read of 0 bytes means the file ended before the size fstat gave. That sets no errno, so it
    // gets a message of its own.
    if (got <= 0) {
      ::close(fd);
      return got < 0 ? system_error(file) : file + ": shorter than it was";
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return "";
}

}  // namespace

std::string FlatCity::load(const std::string& file) {
  std::string text;
  if (std::string error = read_file(file, text); !error.empty()) {
    return error;
  }
  Numbers numbers(text);
  // The side is checked before it sizes the arrays, which keeps them to 1000000 cells.
  if (!numbers.read(side) || !numbers.read(budget) || !numbers.read(turn) || side < 1 ||
      side > 1000) {
    return file + ": no grid size, budget and turn";
  }
  const std::size_t cells = static_cast<std::size_t>(side) * side;
  kinds.assign(cells, EMPTY);
  populations.assign(cells, 0);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    int kind = 0;
    if (!numbers.read(kind)) {
      return file + ": a cell is missing";
    }
    // Past this check the code is a valid row of KNOWN_KINDS, which is_home and the other methods
    // index without checking again.
    if (kind < 0 || static_cast<std::size_t>(kind) >= KNOWN_KINDS.size()) {
      return file + ": a cell holds code " + std::to_string(kind) +
             ", a kind the yardstick does not know";
    }
    kinds[cell] = static_cast<Kind>(kind);
    // Only a home is followed by a second number. The short-circuit keeps any other cell from
    // taking the next cell's code as its population.
    if (is_home(kinds[cell]) && !numbers.read(populations[cell])) {
      return file + ": a home has no population";
    }
  }

  health_neighbours.assign(cells, 0);
  gold_neighbours.assign(cells, 0);
  home_neighbours.assign(cells, 0);
  // Each cell tells its neighbours what it is; cell = x * side + y.
  const std::size_t column = static_cast<std::size_t>(side);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const Kind kind = kinds[cell];
    if (kind == EMPTY) {
      continue;
    }
    const int health = KNOWN_KINDS[kind].health;
    const int gold = KNOWN_KINDS[kind].gold_mine;
    const int home = KNOWN_KINDS[kind].home;
    // At most four neighbours tell a cell, so the counts fit in 8 bits.
    const auto tell = [&](std::size_t neighbour) {
      health_neighbours[neighbour] += health;
      gold_neighbours[neighbour] += gold;
      home_neighbours[neighbour] += home;
    };
    // The tests on y stop a column's ends from reaching into the next column. With side 3, cell 5
    // has y 2: it tells 2, 8 and 4, but not 6, which starts another column.
    const std::size_t y = cell % column;
    if (cell >= column) {
      tell(cell - column);
    }
    if (cell + column < cells) {
      tell(cell + column);
    }
    if (y > 0) {
      tell(cell - 1);
    }
    if (y + 1 < column) {
      tell(cell + 1);
    }
  }
  return "";
}

FlatCity::Totals FlatCity::totals() const {
  std::int64_t population = 0;
  std::int64_t growth_rate = 0;
  for (std::size_t cell = 0; cell < kinds.size(); ++cell) {
    const KnownKind& known = KNOWN_KINDS[kinds[cell]];
    if (known.health) {
      // Health buildings side by side share their effect, in whole numbers: a Hospital with two
      // health neighbours adds 360 / 3 = 120.
      growth_rate += known.contribution / (1 + health_neighbours[cell]);
    } else if (known.home) {
      population += populations[cell];
      // Each inhabitant lowers the growth rate by one. Widening comes before negating, since the
      // lowest int has no positive counterpart.
      growth_rate += saturated(-std::int64_t{populations[cell]});
    }
  }
  return {saturated(population), saturated(growth_rate)};
}

int FlatCity::revenue(int population) const {
  std::int64_t total = 0;
  for (std::size_t cell = 0; cell < kinds.size(); ++cell) {
    total += mine_revenue(cell, population);
  }
  return saturated(total);
}

// A silver mine earns the whole city's population plus the people in the adjacent cells, and a
// gold mine twice that. With 1000 in the city and 50 and 30 next door, they earn 1080 and 2160.
int FlatCity::mine_revenue(std::size_t cell, int population) const {
  const Kind kind = kinds[cell];
  if (kind != SILVER_MINE && kind != GOLD_MINE) {
    return 0;
  }
  // Only homes hold people: every other cell's population is 0.
  const std::size_t column = static_cast<std::size_t>(side);
  const std::size_t y = cell % column;
  std::int64_t around = 0;
  around += cell >= column ? populations[cell - column] : 0;
  around += cell + column < kinds.size() ? populations[cell + column] : 0;
  around += y > 0 ? populations[cell - 1] : 0;
  around += y + 1 < column ? populations[cell + 1] : 0;
  const std::int64_t earned = std::int64_t{population} + saturated(around);
  return saturated(kind == GOLD_MINE ? 2 * earned : earned);
}

// A House beside two homes holds 50 * 3 = 150. A cell that is no home gives 0, as its room is 0.
int FlatCity::max_population(std::size_t cell) const {
  return saturated(std::int64_t{KNOWN_KINDS[kinds[cell]].room} * (1 + home_neighbours[cell]));
}

// With two health neighbours, one gold mine and a growth rate of 45, wanted is 45 / 10 = 4, cut to
// 3 if only 3 places are left. Division truncates towards zero, so a rate of -45 gives -4. A home
// above its maximum has a negative quota and shrinks.
int FlatCity::growth(std::size_t cell, int growth_rate) const {
  const std::int64_t quota = std::int64_t{max_population(cell)} - populations[cell];
  const std::int64_t wanted =
      std::int64_t{health_neighbours[cell] - gold_neighbours[cell]} * growth_rate / 10;
  return saturated(std::min(wanted, quota));
}

void FlatCity::move_to_next_turn() {
  turn = saturated(std::int64_t{turn} + 1);
  // Totals and revenue come before the loop below: mine_revenue reads the neighbours' populations,
  // and afterwards the mines would earn on the new ones.
  const Totals before = totals();
  budget = saturated(std::int64_t{budget} + revenue(before.population));
  // A home's growth depends on its own population and the growth rate alone, both taken before
  // anyone grows, so each home can grow as soon as its growth is known.
  for (std::size_t cell = 0; cell < kinds.size(); ++cell) {
    if (is_home(kinds[cell])) {
      const std::int64_t grown = std::int64_t{populations[cell]} + growth(cell, before.growth_rate);
      // growth has no lower limit of its own, so the floor is here: 3 people with a growth of -5
      // leave 0, not -2.
      populations[cell] = static_cast<std::int32_t>(
          std::max<std::int64_t>(0, std::min<std::int64_t>(grown, max_population(cell))));
    }
  }
}

FlatCity::Status FlatCity::status() const {
  const Totals now = totals();
  std::int64_t revenue_total = 0;
  std::int64_t max_total = 0;
  std::int64_t change = 0;
  for (std::size_t cell = 0; cell < kinds.size(); ++cell) {
    if (is_home(kinds[cell])) {
      max_total += max_population(cell);
      // Adds growth as it stands, without the floor at zero that move_to_next_turn applies.
      change += growth(cell, now.growth_rate);
    } else {
      revenue_total += mine_revenue(cell, now.population);
    }
  }
  // Filled by position, so the order must stay that of Status's fields.
  return {turn,
          budget,
          saturated(revenue_total),
          saturated(max_total),
          now.population,
          saturated(change),
          now.growth_rate};
}

std::string FlatCity::save(const std::string& file) const {
  std::string text;
  text.reserve(kinds.size() * 8 + 40);
  char digits[16];
  // An int takes at most 11 characters with its sign, so the buffer is large enough and error
  // needs no test.
  const auto put = [&](int number, char after) {
    const auto [past, error] = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, past);
    text += after;
  };
  put(side, '\n');
  put(budget, '\n');
  put(turn, '\n');
  for (std::size_t cell = 0; cell < kinds.size(); ++cell) {
    if (is_home(kinds[cell])) {
      put(kinds[cell], ' ');
      put(populations[cell], '\n');
    } else {
      put(kinds[cell], '\n');
    }
  }

  const std::size_t slash = file.rfind('/');
  // Keeps the slash, so that a file directly under the root gives "/" and not an empty name.
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  // Being in the same folder keeps the rename within one file system. mkostemp replaces the X's in
  // place, so temporary then holds the name really used.
  std::string temporary = file + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return system_error(temporary);
  }
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      // The message is made before close and unlink, which may change errno.
      const std::string error = system_error(temporary);
      ::close(fd);
      ::unlink(temporary.c_str());
      return error;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // The contents are flushed before the rename, so that the final name is not given to data still
  // waiting to be written.
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const std::string error = system_error(file);
    ::unlink(temporary.c_str());
    return error;
  }
  // Flushing the folder makes the rename itself last. A failure here is not reported, since the
  // new file is already in place.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return "";
}
