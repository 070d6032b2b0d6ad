/*
 * Keeps a game's records in two places, encoded in memory and appended to a journal file, and
 * writes the ones in memory out as a story at each save. begin must succeed before anything
 * reaches the journal; until then records still gather in memory while each call reports a
 * failure. Memory is also what begin_again rebuilds a failed journal from, and story_of reads a
 * story back for a file that is opened later.
 */
#include "CityJournal.h"

#include <cerrno>
#include <new>
#include <utility>

#include "Checksum.h"
#include "JournalFormat.h"

namespace {

// How much of a file's name the key keeps: enough to know it by in a listing of the folder.
constexpr std::size_t KEY_NAME_BYTES = 40;
constexpr std::size_t NAME_LETTERS = 6;

std::string hexadecimal(std::uint64_t value) {
  static constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the right, four bits a digit, and keeps the leading zeros, so that the text is 16
  // digits long for every value.
  for (std::size_t i = text.size(); i-- > 0; value >>= 4) {
    text[i] = DIGITS[value & 0xF];
  }
  return text;
}

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// Writes the value in base 36, lowest digit first, and drops what is left after six: 37 gives
// "bbaaaa".
std::string letters(std::uint64_t value) {
  static constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  for (std::size_t i = 0; i < NAME_LETTERS; ++i, value /= ALPHABET.size()) {
    text += ALPHABET[value % ALPHABET.size()];
  }
  return text;
}

// The real path of the file the records leave the city with; empty for a city never saved.
std::string real_path_in(std::span<const JournalRecord::Any> records) {
  std::string path;
  // The last record that names a file wins, and a founding forgets the file named before it.
  for (const JournalRecord::Any& record : records) {
    if (const auto* loaded = std::get_if<JournalRecord::Loaded>(&record)) {
      path = loaded->file.real_path;
    } else if (const auto* saved = std::get_if<JournalRecord::Saved>(&record)) {
      path = saved->file.real_path;
    } else if (std::holds_alternative<JournalRecord::Founded>(record)) {
      path.clear();
    }
  }
  return path;
}

}  // namespace

CityJournal::CityJournal(const StateFolder& folder, JournalRecord::Game game)
    : folder_(folder), game_(std::move(game)) {}

std::string CityJournal::key_of(const std::string& real_path) {
  const std::size_t slash = real_path.rfind('/');
  std::string last = slash == std::string::npos ? real_path : real_path.substr(slash + 1);
  if (last.size() > KEY_NAME_BYTES) {
    last.resize(KEY_NAME_BYTES);
  }
  for (char& c : last) {
    // Also replaces each byte of a letter outside ASCII, so a cut in the middle of one leaves no
    // broken character.
    c = is_kept(c) ? c : '_';
  }
  // The checksum covers the whole path, which tells apart files of the same name in different
  // folders.
  return last + "-" + hexadecimal(Checksum::of(real_path));
}

std::string CityJournal::story_name(const std::string& real_path) {
  return key_of(real_path) + std::string(STORY_SUFFIX);
}

CityJournal::Story CityJournal::story_of(const StateFolder& folder, const std::string& real_path,
                                         std::uint64_t checksum) {
  Story story;
  if (real_path.empty()) {
    return story;
  }
  const Result<FileText> read = folder.read(story_name(real_path));
  if (!read) {
    return story;
  }
  // The story was read, so it counts as stale until its last record proves that it matches.
  story.kind = Story::Kind::STALE;
  JournalFormat::Decoder decoder(read.value().text);
  while (const std::optional<std::string_view> bytes = decoder.next()) {
    std::optional<JournalRecord::Any> record = JournalRecord::decode(*bytes);
    if (!record) {
      return story;
    }
    story.records.push_back(std::move(*record));
  }
  // A story cut short or damaged is not used in part. The test for no records also guards the
  // back() below.
  if (decoder.end() != JournalFormat::Decoder::End::WHOLE || story.records.empty()) {
    story.records.clear();
    return story;
  }
  const auto* last = std::get_if<JournalRecord::Saved>(&story.records.back());
  // The path is compared as well as the checksum, because two paths could share a key.
  if (last != nullptr && last->file.real_path == real_path && last->file.checksum == checksum) {
    story.kind = Story::Kind::MATCHES;
  } else {
    story.records.clear();
  }
  return story;
}

// Draws new letters as long as the name is found in the folder.
std::string CityJournal::fresh_name(const std::string& real_path) const {
  const std::string key = real_path.empty() ? std::string(NEW_CITY) : key_of(real_path);
  while (true) {
    std::string name = key + "." + letters(JournalFormat::new_salt()) + std::string(JOURNAL_SUFFIX);
    const Result<struct stat> found = folder_.status(name);
    if (!found && found.failure().error_number == ENOENT) {
      return name;
    }
    if (!found) {
      // The folder cannot say: creating the file will.
      return name;
    }
  }
}

Result<void> CityJournal::begin(std::span<const JournalRecord::Any> records) {
  // Lets go of the old writer first, so that a failure below leaves no writer and keep() reports
  // that the journal did not begin.
  remove();
  try {
    records_.clear();
    actions_ = 0;
    for (const JournalRecord::Any& record : records) {
      // Game records are left out because this game's own is written at the head of the new
      // journal.
      if (!std::holds_alternative<JournalRecord::Game>(record)) {
        records_.push_back(JournalRecord::encode(record));
        actions_ += JournalRecord::is_action(record) ? 1 : 0;
      }
    }
    const std::string real_path = real_path_in(records);
    key_ = real_path.empty() ? std::string(NEW_CITY) : key_of(real_path);
    Result<JournalWriter> created = JournalWriter::create(folder_, fresh_name(real_path));
    if (!created) {
      return created.failure();
    }
    writer_.emplace(std::move(created).value());
  } catch (const std::bad_alloc&) {
    writer_.reset();
    return Failure{"not enough memory"};
  }
  // The game's record goes first, then the city's in order; the first failure ends the writing and
  // is returned.
  Result<void> written = writer_->append(game_);
  for (const std::string& record : records_) {
    if (!written) {
      break;
    }
    written = writer_->append_encoded(record);
  }
  return written;
}

// Decodes into a separate list because begin() clears records_ before it fills it again.
Result<void> CityJournal::begin_again() {
  std::vector<JournalRecord::Any> records;
  try {
    records.reserve(records_.size());
    for (const std::string& record : records_) {
      if (std::optional<JournalRecord::Any> decoded = JournalRecord::decode(record)) {
        records.push_back(std::move(*decoded));
      }
    }
  } catch (const std::bad_alloc&) {
    return Failure{"not enough memory"};
  }
  return begin(records);
}

Result<void> CityJournal::keep(const JournalRecord::Any& record) {
  try {
    // Kept in memory before the journal is tried, so that a later story or begin_again() holds the
    // record even if the append fails.
    records_.push_back(JournalRecord::encode(record));
    actions_ += JournalRecord::is_action(record) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    // The story can no longer be told whole: the journal stops too, so that both stay true.
    const Failure failure{"not enough memory"};
    if (writer_) {
      writer_->give_up(failure);
    }
    return failure;
  }
  if (!writer_) {
    return Failure{"the journal did not begin"};
  }
  return writer_->append_encoded(records_.back());
}

Result<void> CityJournal::record(const JournalRecord::Any& action) {
  return keep(action);
}

Result<void> CityJournal::saved(const JournalRecord::FileState& file) {
  // Noted first, so that the story ends with this save, as story_of requires. A failure here does
  // not stop the story from being written.
  Result<void> noted = keep(JournalRecord::Saved{file});
  // The story, the records from the city's beginning to this save.
  Result<void> kept;
  try {
    JournalFormat::Encoder encoder(JournalFormat::new_salt());
    std::string story = encoder.preamble();
    for (const std::string& record : records_) {
      encoder.frame(record, story);
    }
    const std::string_view pieces[] = {story};
    kept = folder_.replace(story_name(file.real_path), pieces);
  } catch (const std::bad_alloc&) {
    kept = Failure{"not enough memory"};
  }
  // The journal now belongs to that file.
  const std::string key = key_of(file.real_path);
  // Saving to the same file again keeps the name. If the rename fails, key_ stays as it was and
  // the next save tries again.
  if (writer_ && key != key_) {
    const std::string name = fresh_name(file.real_path);
    if (folder_.rename(writer_->name(), name)) {
      // The writer must learn the new name, since remove() deletes the file by the name it gives.
      writer_->renamed(name);
      key_ = key;
      folder_.sync();
    }
  }
  // A journal failure is reported ahead of one of the story.
  return noted ? kept : noted;
}

// Unlike saved(), writes no story and leaves the journal its name, so the city still belongs to
// its earlier file.
Result<void> CityJournal::rescued(const JournalRecord::FileState& file) {
  Result<void> noted = keep(JournalRecord::Rescued{file});
  if (!noted) {
    return noted;
  }
  return sync();
}

Result<void> CityJournal::sync() {
  if (!writer_) {
    // With no journal there is nothing to make durable, which counts as success.
    return {};
  }
  return writer_->sync();
}

// Does nothing without a journal, so begin() can call it for the first city too. The records in
// memory stay.
void CityJournal::remove() {
  if (!writer_) {
    return;
  }
  (void)folder_.remove(writer_->name());
  // Only after the removal, which needs the writer's name; the writer goes even if the file could
  // not be removed.
  writer_.reset();
  folder_.sync();
}
