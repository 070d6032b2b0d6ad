#include "SaveFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <sstream>

#include "AtomicFile.h"
#include "BuildingKind.h"
#include "Checksum.h"
#include "City.h"
#include "CityLoader.h"
#include "InputFile.h"

namespace {

// Reads whitespace-separated whole numbers from a stream, a chunk at a time. It never holds more
// than one chunk of the file, and judges a word as soon as its digits (after any leading zeros)
// are more than any number has, so a huge file is refused at its first bad word instead of
// being read whole.
class NumberReader {
 public:
  enum class Result { NUMBER, END, NOT_A_NUMBER, READ_ERROR };

  explicit NumberReader(std::istream& source) : source(source) {}

  // Some editors begin a text file with the byte-order mark of UTF-8, which is not part of the
  // city.
  void skip_byte_order_mark() {
    constexpr std::string_view MARK = "\xEF\xBB\xBF";
    keep_a_word_ahead();
    if (std::string_view(buffer.data() + position, filled - position).starts_with(MARK)) {
      position += MARK.size();
    }
  }

  Result next(int& value) {
    if (!skip_whitespace()) {
      return failed ? Result::READ_ERROR : Result::END;
    }
    keep_a_word_ahead();
    // Most words of a saved city are a few digits and no sign: a code, or a population, which
    // nine digits cannot take past 32 bits. Read at once, with the general case for the rest.
    if (const char* digit = buffer.data() + position; is_digit(*digit)) {
      int small = *digit - '0';
      const char* const last = digit + SHORT_WORD_LENGTH - 1;
      while (digit < last && is_digit(digit[1])) {
        ++digit;
        small = small * 10 + (*digit - '0');
      }
      if (is_whitespace(digit[1])) {
        value = small;
        position = static_cast<std::size_t>(digit + 1 - buffer.data());
        return Result::NUMBER;
      }
    }
    // A word is a sign, then digits only, worth a 32-bit value, with as many leading zeros as
    // it likes: a number is read as the console reads one. The zeros are passed over a chunk at
    // a time, so a run of them longer than a chunk costs no memory. The other digits are added
    // up as they are found, so each character is looked at once; the end mark after the data
    // stops every scan, so no step needs to check where the data ends.
    const bool negative = buffer[position] == '-';
    position += (negative || buffer[position] == '+') ? 1 : 0;
    bool zeros = false;
    while (true) {
      while (buffer[position] == '0') {
        zeros = true;
        ++position;
      }
      if (position < filled || ended) {
        break;
      }
      keep_a_word_ahead();
    }
    keep_a_word_ahead();
    const char* const first_digit = buffer.data() + position;
    const char* end = first_digit;
    std::uint64_t magnitude = 0;
    while (is_digit(*end)) {
      magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(*end - '0'), OVER);
      ++end;
    }
    const auto length = static_cast<std::size_t>(end - first_digit);
    position += length;
    if (failed) {
      return Result::READ_ERROR;
    }
    // A word read whole ends in whitespace or with the data: a longer one would have reached
    // MAX_WORD_LENGTH first, since that much lies ahead unless the data ends.
    const bool whole_word = is_whitespace(*end) || position == filled;
    const std::uint64_t largest = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (!whole_word || length > MAX_WORD_LENGTH || (length == 0 && !zeros) || magnitude > largest) {
      return Result::NOT_A_NUMBER;
    }
    value = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude));
    return Result::NUMBER;
  }

 private:
  // Far more digits than any 32-bit number needs, once its leading zeros are passed over.
  static constexpr std::size_t MAX_WORD_LENGTH = 64;
  // Digits that are always worth a 32-bit value.
  static constexpr std::size_t SHORT_WORD_LENGTH = 9;
  // Past any 32-bit magnitude: the sum of digits stops growing here.
  static constexpr std::uint64_t OVER = std::uint64_t{1} << 32;
  static constexpr std::size_t CHUNK_SIZE = 1 << 16;
  // Follows the data in the buffer: neither whitespace nor a digit, so every scan stops there.
  static constexpr char END_MARK = '\0';

  static bool is_whitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Moves to the next word; false when the source ends first.
  bool skip_whitespace() {
    while (true) {
      while (is_whitespace(buffer[position])) {
        ++position;
      }
      if (position < filled) {
        return true;
      }
      if (ended) {
        return false;
      }
      keep_a_word_ahead();
    }
  }

  // Makes sure that a word of any acceptable length, and the character after it, lie in the
  // buffer from `position` on, unless the source ends first: a word is then read in place.
  void keep_a_word_ahead() {
    if (filled - position > MAX_WORD_LENGTH || ended) {
      return;
    }
    std::memmove(buffer.data(), buffer.data() + position, filled - position);
    filled -= position;
    position = 0;
    while (filled < CHUNK_SIZE && !ended) {
      source.read(buffer.data() + filled, static_cast<std::streamsize>(CHUNK_SIZE - filled));
      filled += static_cast<std::size_t>(source.gcount());
      ended = !source;
      failed = source.bad();
    }
    buffer[filled] = END_MARK;
  }

  std::istream& source;
  std::array<char, CHUNK_SIZE + 1> buffer{};
  std::size_t position = 0;
  std::size_t filled = 0;
  bool ended = false;
  // Whether a read failed, which marks the source bad.
  bool failed = false;
};

std::string reason(NumberReader::Result result, const std::string& what) {
  switch (result) {
    case NumberReader::Result::END:
      return what + " is missing";
    case NumberReader::Result::READ_ERROR:
      return "the file cannot be read";
    default:
      return what + " is not a whole number within 32 bits";
  }
}

void append_number(std::string& text, int value) {
  std::array<char, 16> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), end);
}

}  // namespace

namespace {

const Failure NAME_TOO_LONG{"file name too long"};
const Failure NAME_HOLDS_NUL{"the name holds a NUL byte"};
const Failure NO_MEMORY{"not enough memory"};

// A name the system could not be given whole: it stops reading a name at its first NUL byte, so
// "city.sav\0.bak" would reach "city.sav", a file the player did not name.
std::optional<Failure> refused_name(const std::string& filename) {
  if (filename.size() > SaveFile::MAX_NAME_LENGTH) {
    return NAME_TOO_LONG;
  }
  if (filename.find('\0') != std::string::npos) {
    return NAME_HOLDS_NUL;
  }
  return std::nullopt;
}

}  // namespace

// A city too large for the memory left is refused like any file that cannot be loaded; the game
// goes on with the city it had, or with none.
Result<std::unique_ptr<City>> SaveFile::load(const std::string& filename) {
  if (std::optional<Failure> refused = refused_name(filename)) {
    return *refused;
  }
  try {
    return load_unchecked(filename);
  } catch (const std::bad_alloc&) {
    return NO_MEMORY;
  }
}

// A save that runs out of memory gives up its temporary file on the way out, as any failed
// save does, and leaves the old file as it was.
Result<void> SaveFile::save(const City& city, const std::string& filename) {
  const std::string none;
  Target target{filename, false, none, std::nullopt, std::nullopt};
  return save(city, target);
}

Result<SaveFile::Written> SaveFile::save_telling(const City& city, const std::string& filename) {
  const std::string none;
  Target target{filename, false, none, std::nullopt, std::nullopt};
  if (Result<void> saved = save(city, target); !saved) {
    return saved.failure();
  }
  return *target.written;
}

Result<SaveFile::Loaded> SaveFile::load_with_text(const std::string& filename) {
  if (std::optional<Failure> refused = refused_name(filename)) {
    return *refused;
  }
  try {
    Result<FileText> read = FileText::read(filename);
    if (!read) {
      return read.failure();
    }
    Result<std::unique_ptr<City>> city = read_text(read.value().text);
    if (!city) {
      return city.failure();
    }
    return Loaded{std::move(city).value(), std::move(read).value()};
  } catch (const std::bad_alloc&) {
    return NO_MEMORY;
  }
}

Result<std::optional<std::string>> SaveFile::save_new(const City& city, const std::string& filename,
                                                      const std::string& access_of) {
  Target target{filename, true, access_of, std::nullopt, std::nullopt};
  if (Result<void> saved = save(city, target); !saved) {
    return saved.failure();
  }
  return std::move(target.second_name);
}

Result<void> SaveFile::save(const City& city, Target& target) {
  if (std::optional<Failure> refused = refused_name(target.filename)) {
    return *refused;
  }
  try {
    return save_unchecked(city, target);
  } catch (const std::bad_alloc&) {
    return NO_MEMORY;
  }
}

Result<std::unique_ptr<City>> SaveFile::load_unchecked(const std::string& filename) {
  Result<std::unique_ptr<InputFile>> opened = InputFile::open(filename);
  if (!opened) {
    return opened.failure();
  }
  InputFile& file = *opened.value();
  Result<std::unique_ptr<City>> loaded = read(file.stream());
  // A read that failed explains the rest better than the words the reader makes of it.
  if (!loaded && file.stream().bad() && !file.read_error().empty()) {
    return Failure{file.read_error()};
  }
  return loaded;
}

Result<void> SaveFile::save_unchecked(const City& city, Target& target) {
  Result<AtomicFile> started = target.only_new
                                   ? AtomicFile::start_new(target.filename, target.access_of)
                                   : AtomicFile::start(target.filename);
  if (!started) {
    return started.failure();
  }
  AtomicFile& file = started.value();
  Pieces pieces(city);
  Checksum checksum;
  for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
    if (Result<void> written = file.write(piece); !written) {
      return written;
    }
    checksum.add(piece);
  }
  Result<void> committed = file.commit();
  target.second_name = file.second_name();
  if (committed && file.stamp()) {
    target.written = Written{*file.stamp(), checksum.value()};
  }
  return committed;
}

Result<std::unique_ptr<City>> SaveFile::read(std::istream& source) {
  NumberReader reader(source);
  reader.skip_byte_order_mark();
  // The grid size is judged as soon as it is read, so a file that gives a bad one says so
  // rather than that something after it is missing.
  int grid_size = 0;
  NumberReader::Result result = reader.next(grid_size);
  if (result != NumberReader::Result::NUMBER) {
    return Failure{reason(result, "the grid size")};
  }
  if (grid_size < 1 || grid_size > City::MAX_LOADED_GRID_SIZE) {
    return Failure{"the grid size " + std::to_string(grid_size) + " is not between 1 and " +
                   std::to_string(City::MAX_LOADED_GRID_SIZE)};
  }
  int budget = 0;
  int turn = 0;
  if ((result = reader.next(budget)) != NumberReader::Result::NUMBER) {
    return Failure{reason(result, "the budget")};
  }
  if ((result = reader.next(turn)) != NumberReader::Result::NUMBER) {
    return Failure{reason(result, "the turn")};
  }

  CityLoader loader(grid_size, budget, turn);
  for (int x = 0; x < grid_size; ++x) {
    for (int y = 0; y < grid_size; ++y) {
      int code = 0;
      int population = 0;
      result = reader.next(code);
      // A code that names no kind leaves the cell empty.
      const BuildingKind* kind = BuildingKind::find(code);
      if (result == NumberReader::Result::NUMBER && kind != nullptr &&
          kind->category == Building::RESIDENTIAL) {
        result = reader.next(population);
      }
      if (result != NumberReader::Result::NUMBER) {
        std::ostringstream cell;
        cell << "the cell " << City::Coordinates{x, y};
        return Failure{reason(result, cell.str())};
      }
      loader.place_next(kind, population);
    }
  }
  return loader.finish();
}

namespace {

// A stream over text in memory, read in place: a reader only takes from it, never puts back
// what it did not take, so the text is never written.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string_view text) {
    char* start = const_cast<char*>(text.data());
    setg(start, start, start + text.size());
  }
};

}  // namespace

Result<std::unique_ptr<City>> SaveFile::read_text(std::string_view text) {
  TextBuffer buffer(text);
  std::istream stream(&buffer);
  return read(stream);
}

std::string SaveFile::text(const City& city) {
  std::string text;
  Pieces pieces(city);
  for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
    text += piece;
  }
  return text;
}

SaveFile::Pieces::Pieces(const City& city) : city(city) {
  piece.reserve(PIECE_SIZE + 64);
}

std::string_view SaveFile::Pieces::next() {
  piece.clear();
  if (!started) {
    started = true;
    for (int header : {city.get_grid_size(), city.get_budget(), city.get_turn()}) {
      append_number(piece, header);
      piece += '\n';
    }
  }
  const int size = city.get_grid_size();
  while (x < size && piece.size() < PIECE_SIZE) {
    for (; y < size && piece.size() < PIECE_SIZE; ++y) {
      const BuildingKind* kind = city.get_kind_at(x, y);
      append_number(piece, kind != nullptr ? kind->type : 0);
      if (kind != nullptr && kind->category == Building::RESIDENTIAL) {
        piece += ' ';
        append_number(piece, city.get_at(x, y)->get_population());
      }
      piece += '\n';
    }
    if (y == size) {
      y = 0;
      ++x;
    }
  }
  return piece;
}
