#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Coordinates.h"
#include "FileStamp.h"
#include "ProcessIdentity.h"
#include "TurnFigures.h"

// One record of a city's journal: who plays the city, how it began, and each action done to it,
// in the order they were done. Replayed through the session that played them, the actions give
// back the very city, with its undo history, its chart and its save mark (JournalReplay).
//
// A record is a few bytes: its type, then its fields, each whole number in a fixed number of
// bytes, least significant first, and each text as its length in four bytes, then its bytes.
// How records are framed in a file is JournalFormat's.
namespace JournalRecord {

enum class Type : std::uint8_t {
  GAME = 1,
  FOUNDED,
  LOADED,
  BUILT,
  DEMOLISHED,
  TURNED,
  UNDONE,
  REDONE,
  SAVED,
  RESCUED,
};

// The city's figures after a record's action, which its replay must come to as well: a journal
// of another version of the rules, or one that is not what it says, stops where they part.
struct After {
  std::int32_t turn = 0;
  std::int32_t budget = 0;
  std::int64_t population = 0;
  bool operator==(const After&) const = default;
};

// A file as it was loaded from or saved to: the name the player gave, where it really is, its
// stamp and its text's checksum.
struct FileState {
  std::string name;
  std::string real_path;
  FileStamp stamp;
  std::uint64_t checksum = 0;
  bool operator==(const FileState&) const = default;
};

// The game that writes the journal, first in it: its process, and when it started (seconds
// since 1970).
struct Game {
  ProcessIdentity process;
  std::int64_t started = 0;
  bool operator==(const Game&) const = default;
};
// A new city of this size.
struct Founded {
  std::int32_t grid_size = 0;
  After after;
  bool operator==(const Founded&) const = default;
};
// A city from its saved text. `file` is the file it was loaded from, or, with `at_save` false,
// the file it is to be saved to next (the text then being a state of the city other than its
// file's: one its story goes back to, or a save made in an emergency). `chart` holds the
// chart's figures up to and including this state, where its story began before it; empty for a
// chart that begins here.
struct Loaded {
  std::string text;
  FileState file;
  bool at_save = true;
  std::vector<TurnFigures> chart;
  After after;
  bool operator==(const Loaded&) const;
};
struct Built {
  std::uint8_t code = 0;
  Coordinates at{0, 0};
  After after;
  bool operator==(const Built&) const;
};
struct Demolished {
  Coordinates at{0, 0};
  After after;
  bool operator==(const Demolished&) const;
};
struct Turned {
  After after;
  bool operator==(const Turned&) const = default;
};
struct Undone {
  After after;
  bool operator==(const Undone&) const = default;
};
struct Redone {
  After after;
  bool operator==(const Redone&) const = default;
};
// The city as it stands was saved to the file.
struct Saved {
  FileState file;
  bool operator==(const Saved&) const = default;
};
// The city as it stands was written to a file of its own as the game ended against the
// player's will (EmergencySave).
struct Rescued {
  FileState file;
  bool operator==(const Rescued&) const = default;
};

using Any =
    std::variant<Game, Founded, Loaded, Built, Demolished, Turned, Undone, Redone, Saved, Rescued>;

// The record's bytes, and the record again from them: nothing for bytes that are no record of
// this version (an unknown type, a field cut short, bytes left over).
std::string encode(const Any& record);
std::optional<Any> decode(std::string_view payload);

// Whether the record is an action done to the city: a build, a demolition, a turn, an undo or a
// redo.
bool is_action(const Any& record);
// The figures after the record, for those that change or begin a city.
std::optional<After> after_of(const Any& record);

}  // namespace JournalRecord
