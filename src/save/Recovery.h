#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JournalRecord.h"
#include "Result.h"
#include "StateFolder.h"

// What the state folder holds that a new game can give back: the journal of each game that
// ended (killed, or cut off by a power cut, a hang-up, a crash) before its city was saved, and
// the files it wrote in an emergency. A journal of a game still running is listed too, to be
// named, never offered.
class Recovery {
 public:
  // One journal, as its records tell it, without replaying them.
  struct Entry {
    // Its name in the state folder.
    std::string journal;
    // The game that wrote it, and whether that very process still runs.
    std::optional<JournalRecord::Game> game;
    bool running = false;
    // The file the city was last loaded from or saved to; its name is empty for a city never
    // saved.
    JournalRecord::FileState file;
    // The turn the city stood at, and the actions after its last save (or its beginning).
    std::int32_t turn = 0;
    std::size_t actions_after_save = 0;
    // When the journal was last written, in seconds since 1970.
    std::int64_t when = 0;
    // The files the city was written to in an emergency.
    std::vector<JournalRecord::FileState> rescued;
    // Whether it ends in a record cut short or damaged, which recovery leaves out.
    bool damaged = false;
    // Whether it began a city at all.
    bool has_city = false;

    // Whether there is anything to give back: a city changed after its last save, or written
    // in an emergency, by a game that no longer runs.
    bool is_offered() const;
  };

  // Every journal of the folder, the most recent first.
  static Result<std::vector<Entry>> list(const StateFolder& folder);
  // One journal's entry, from its bytes.
  static Entry summary(std::string journal, std::string_view bytes);
  // The whole records of a journal, in their order.
  static Result<std::vector<JournalRecord::Any>> records_of(const StateFolder& folder,
                                                            const std::string& journal);
  // The same from its bytes; `damaged` tells whether anything after them was left out.
  static std::vector<JournalRecord::Any> records_in(std::string_view bytes, bool* damaged);
};
