/*
 * Reads journals back from the state folder and sums up what each could restore. records_in
 * decodes as far as the bytes make sense, summary folds those records into an Entry without
 * replaying a city, and list adds what only the folder and the running processes can tell.
 * records_of gives the records themselves for one chosen journal.
 */
#include "Recovery.h"

#include <algorithm>
#include <utility>

#include "CityJournal.h"
#include "JournalFormat.h"

// A city with no action since its last load or save is offered only if an emergency copy was
// written.
bool Recovery::Entry::is_offered() const {
  return !running && has_city && (actions_after_save > 0 || !rescued.empty());
}

// Stops at the first payload that is no record, even if its frame checked, because later actions
// depend on the earlier ones.
std::vector<JournalRecord::Any> Recovery::records_in(std::string_view bytes, bool* damaged) {
  std::vector<JournalRecord::Any> records;
  JournalFormat::Decoder decoder(bytes);
  bool whole = true;
  while (const std::optional<std::string_view> payload = decoder.next()) {
    std::optional<JournalRecord::Any> record = JournalRecord::decode(*payload);
    if (!record) {
      whole = false;
      break;
    }
    records.push_back(std::move(*record));
  }
  // Any end but WHOLE counts as damage, so a journal merely cut short in its last record is marked
  // too, as is an empty file.
  if (damaged != nullptr) {
    *damaged = !whole || decoder.end() != JournalFormat::Decoder::End::WHOLE;
  }
  return records;
}

// Later records override earlier ones: load, build, build, save, turn leaves one action after the
// save. The rescued files only add up; a save does not clear them.
Recovery::Entry Recovery::summary(std::string journal, std::string_view bytes) {
  Entry entry;
  entry.journal = std::move(journal);
  const std::vector<JournalRecord::Any> records = records_in(bytes, &entry.damaged);
  for (const JournalRecord::Any& record : records) {
    if (const auto* game = std::get_if<JournalRecord::Game>(&record)) {
      entry.game = *game;
    } else if (const auto* founded = std::get_if<JournalRecord::Founded>(&record)) {
      entry.file = {};
      entry.actions_after_save = 0;
      entry.has_city = true;
      entry.turn = founded->after.turn;
    } else if (const auto* loaded = std::get_if<JournalRecord::Loaded>(&record)) {
      entry.file = loaded->file;
      entry.actions_after_save = 0;
      entry.has_city = true;
      entry.turn = loaded->after.turn;
    } else if (const auto* saved = std::get_if<JournalRecord::Saved>(&record)) {
      entry.file = saved->file;
      entry.actions_after_save = 0;
    } else if (const auto* rescued = std::get_if<JournalRecord::Rescued>(&record)) {
      entry.rescued.push_back(rescued->file);
    } else if (entry.has_city) {
      ++entry.actions_after_save;
      if (const std::optional<JournalRecord::After> after = JournalRecord::after_of(record)) {
        entry.turn = after->turn;
      }
    }
  }
  return entry;
}

Result<std::vector<Recovery::Entry>> Recovery::list(const StateFolder& folder) {
  Result<std::vector<std::string>> names = folder.names_ending(CityJournal::JOURNAL_SUFFIX);
  if (!names) {
    return names.failure();
  }
  std::vector<Entry> entries;
  for (const std::string& name : names.value()) {
    const Result<FileText> read = folder.read(name);
    if (!read) {
      continue;  // gone meanwhile, or not a file: nothing to give back
    }
    Entry entry = summary(name, read.value().text);
    entry.when = read.value().stamp.modified_seconds;
    // Without a game record there is no process to ask about, and the journal counts as not
    // running.
    entry.running = entry.game && entry.game->process.is_running();
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Newest first; journals of the same second are ordered by name, which keeps the list steady.
    return a.when != b.when ? a.when > b.when : a.journal < b.journal;
  });
  return entries;
}

Result<std::vector<JournalRecord::Any>> Recovery::records_of(const StateFolder& folder,
                                                             const std::string& journal) {
  const Result<FileText> read = folder.read(journal);
  if (!read) {
    return read.failure();
  }
  // Damage is not reported here: the caller gets the records before it.
  return records_in(read.value().text, nullptr);
}
