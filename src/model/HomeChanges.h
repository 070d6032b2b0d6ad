#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The homes a turn changed, each with what it held before, packed for the history to keep.
//
// A turn of a large city changes hundreds of thousands of homes, and the history keeps tens of
// turns.
// Each home is one number, written seven bits to the byte (a varint): how far its cell lies
// from the cell of the home before it, times four, plus what it held: nobody, as many as it
// could, or another number, whose difference from what it holds now follows as a second
// varint. Homes come column by column, a column's homes kind by kind and each kind down the
// column, so most steps are short, and a step back (to the next kind's first home) is a
// negative one: it is written zigzagged (0, -1, 1, -2, 2... as 0, 1, 2, 3, 4...). A home that
// fills up or empties, as most do once a city has grown, then takes one byte.
class HomeChanges {
 public:
  // What a home held before the turn.
  enum class Held : std::uint8_t { NOBODY, ITS_MAXIMUM, OTHER };
  // The most bytes a home takes: a step between any two cells, then a change of a 32-bit
  // population to another.
  static constexpr std::size_t MOST_BYTES_A_HOME = 4 + 5;

  struct Home {
    std::uint32_t cell;
    Held held;
    // For Held::OTHER, what it held less what it holds now.
    std::int64_t back;

    // What it held, from what it holds now and its maximum, both as the turn left them.
    std::int64_t before(int now, int max_population) const {
      switch (held) {
        case Held::NOBODY:
          return 0;
        case Held::ITS_MAXIMUM:
          return max_population;
        default:
          return now + back;
      }
    }
  };

  // Room for this many more homes, taken at once, so that noting them cannot fail.
  void reserve(std::size_t homes) { code.reserve(code.size() + homes * MOST_BYTES_A_HOME); }
  // The home at `cell` held `before` and now holds `after`, its maximum being `max_population`.
  void note(std::uint32_t cell, int before, int after, int max_population);
  // Gives up the room left over.
  void shrink_to_fit() { code.shrink_to_fit(); }
  void clear() {
    code.clear();
    last_cell = 0;
  }
  bool empty() const { return code.empty(); }
  // The bytes the homes noted take, and the memory held for them.
  std::size_t bytes() const { return code.size(); }
  std::size_t capacity() const { return code.capacity(); }

  // Reads the homes back in the order they were noted.
  class Reader {
   public:
    explicit Reader(const HomeChanges& changes) : changes(changes) {}
    // The next home, or nothing after the last.
    std::optional<Home> next();

   private:
    std::uint64_t varint();

    const HomeChanges& changes;
    std::size_t at = 0;
    std::uint32_t cell = 0;
  };

 private:
  void write(std::uint64_t value);

  std::vector<std::uint8_t> code;
  std::uint32_t last_cell = 0;
};
