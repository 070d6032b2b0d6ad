#pragma once

#include <climits>
#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Result.h"

class City;

// A saved city: its file read and written, whole or not at all.
//
// The file holds the grid size, the budget and the turn, each on a line of its own, then one line
// per cell, column by column: 0 for an empty cell, otherwise the code of the building's kind,
// followed for a residential building by a space and its population. A reader takes any whitespace
// between the numbers.
class SaveFile {
 public:
  // The longest name a saved city's file can have: the system's limit on a path, less the byte
  // that ends it. A longer name is refused as too long before anything on disk is looked at.
  static constexpr std::size_t MAX_NAME_LENGTH = PATH_MAX - 1;
  // The text is handed out in pieces of this size, give or take a line.
  static constexpr std::size_t PIECE_SIZE = 1 << 16;

  // Reads the city saved in the file. A name that holds a NUL byte is refused before anything
  // is looked at, and so is a city that the memory left cannot hold. A file that cannot be read, is
  // cut short, holds anything other than whole numbers within 32 bits, or gives a grid size outside
  // 1 to City::MAX_LOADED_GRID_SIZE yields no city, and the reason. Anything after the last cell is
  // ignored.
  static Result<std::unique_ptr<City>> load(const std::string& filename);
  // Replaces the file with the city. The old file stays whole until the new one is complete, so
  // a failed save leaves whatever was there before. A name that holds a NUL byte is refused,
  // and so is a save that runs out of memory.
  static Result<void> save(const City& city, const std::string& filename);
  // Writes the city to a file that does not exist yet, in the same way. A name that is taken,
  // even by a file that appears there while the city is being written, is left alone and
  // fails with "file exists" (EEXIST). The file takes the owner and access of the file named
  // `access_of`, as a save over that one would (see AtomicFile::start_new). Once it is written,
  // gives the temporary name that the file system may have left as a second name of it, with
  // the reason ("FOLDER/NAME: REASON"), or nothing.
  static Result<std::optional<std::string>> save_new(const City& city, const std::string& filename,
                                                     const std::string& access_of = "");

  // The same reader on any stream, and on a text in memory.
  static Result<std::unique_ptr<City>> read(std::istream& source);
  static Result<std::unique_ptr<City>> read_text(std::string_view text);
  // The whole text at once.
  static std::string text(const City& city);

  // Hands out the text of a city a piece at a time, so that even a large city needs no copy of
  // it whole.
  class Pieces {
   public:
    explicit Pieces(const City& city);

    // The next piece, valid until the next call; empty once the whole text has been handed out.
    std::string_view next();

   private:
    const City& city;
    std::string piece;
    bool started = false;
    // The next cell to write.
    int x = 0;
    int y = 0;
  };

 private:
  static Result<std::unique_ptr<City>> load_unchecked(const std::string& filename);
  // The file and how it is made, for the two saves above.
  struct Target {
    const std::string& filename;
    bool only_new = false;
    const std::string& access_of;
    std::optional<std::string> second_name;
  };
  static Result<void> save(const City& city, Target& target);
  static Result<void> save_unchecked(const City& city, Target& target);
};
