// The journal's records and their frames: every record comes back as it was written; a record
// cut short, changed or followed by anything is refused; and a journal cut at any byte, or with
// anything after its last record, gives its whole records and no more.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "JournalFormat.h"
#include "JournalRecord.h"

namespace {

using namespace JournalRecord;

const FileState A_FILE{"a.sav",
                       "/home/player/a.sav",
                       {64769, 1234567, 4021, 1700000000, 123456789},
                       0x0123456789ABCDEFu};

// One record of each kind, with figures at their limits where a field has any.
std::vector<Any> one_of_each() {
  return {
      Game{{4242, 987654321, "6f1c2a9e-0d5b-4c7e-9a51-3b2f8e4d7c10"}, 1700000000},
      Founded{12, {1, 150, 0}},
      Loaded{"2\n150\n1\n0\n0\n0\n0\n", A_FILE, true, {}, {1, 150, 0}},
      Loaded{"1\n-5\n7\n5 3\n",
             A_FILE,
             false,
             {{1, 0, 150, 0}, {2, 9, INT32_MIN, INT64_MAX}, {3, INT64_MIN, 5, -1}},
             {7, -5, 3}},
      Built{5, {19, 0}, {3, 100, 12}},
      Demolished{{0, 999}, {INT32_MAX, INT32_MIN, INT64_MAX}},
      Turned{{2, 160, 6}},
      Undone{{1, 150, 0}},
      Redone{{2, 160, 6}},
      Saved{A_FILE},
      Saved{{"", "", {}, 0}},
      Rescued{{"a.sav.save", "/home/player/a.sav.save", {1, 2, 3, 4, 5}, 6}},
  };
}

// The records framed one after the other, and where each one's frame ends.
struct Framed {
  std::string bytes;
  std::vector<std::size_t> ends;
};

Framed frame_all(const std::vector<Any>& records, std::uint64_t salt = 99) {
  JournalFormat::Encoder encoder(salt);
  Framed framed{encoder.preamble(), {}};
  for (const Any& record : records) {
    encoder.frame(encode(record), framed.bytes);
    framed.ends.push_back(framed.bytes.size());
  }
  return framed;
}

std::vector<Any> read_all(std::string_view bytes, JournalFormat::Decoder::End* end = nullptr) {
  JournalFormat::Decoder decoder(bytes);
  std::vector<Any> records;
  while (const std::optional<std::string_view> payload = decoder.next()) {
    std::optional<Any> record = decode(*payload);
    EXPECT_TRUE(record.has_value());
    if (record) {
      records.push_back(*record);
    }
  }
  if (end != nullptr) {
    *end = decoder.end();
  }
  return records;
}

TEST(JournalRecordTest, EveryRecordComesBackAsItWasWritten) {
  for (const Any& record : one_of_each()) {
    const std::string bytes = encode(record);
    const std::optional<Any> back = decode(bytes);
    ASSERT_TRUE(back.has_value()) << record.index();
    EXPECT_TRUE(*back == record) << record.index();
    EXPECT_EQ(encode(*back), bytes);
  }
}

// A record cut at any byte, or with a byte more, is no record: a field is never read from bytes
// that are not there, and no record ends before its bytes do.
TEST(JournalRecordTest, RefusesARecordCutShortOrLongerThanItsFields) {
  EXPECT_FALSE(decode("").has_value());
  for (const std::uint8_t unknown : {0, 11, 255}) {
    EXPECT_FALSE(decode(std::string(1, static_cast<char>(unknown)) + "abc").has_value());
  }
  for (const Any& record : one_of_each()) {
    const std::string bytes = encode(record);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_FALSE(decode(bytes.substr(0, cut)).has_value()) << record.index() << " cut " << cut;
    }
    EXPECT_FALSE(decode(bytes + '\0').has_value()) << record.index();
  }
}

// A count of turns larger than the bytes could hold takes no memory for them.
TEST(JournalRecordTest, RefusesAChartLongerThanItsBytes) {
  const Loaded loaded{"1\n150\n1\n0\n", A_FILE, false, {{1, 0, 150, 0}}, {1, 150, 0}};
  std::string bytes = encode(loaded);
  // The count follows the type, the text, the file (two texts, the stamp's five numbers and the
  // checksum) and the flag.
  const std::size_t count = 1 + 4 + loaded.text.size() + 4 + A_FILE.name.size() + 4 +
                            A_FILE.real_path.size() + 5 * 8 + 8 + 1;
  ASSERT_EQ(bytes.substr(count, 4), std::string("\x01\x00\x00\x00", 4));
  bytes.replace(count, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_FALSE(decode(bytes).has_value());
}

// Cut at every byte, a journal gives exactly the records whose frames end before the cut.
TEST(JournalFormatTest, ACutJournalGivesItsWholeRecordsAndNoMore) {
  const std::vector<Any> records = one_of_each();
  const Framed framed = frame_all(records);
  for (std::size_t cut = 0; cut <= framed.bytes.size(); ++cut) {
    JournalFormat::Decoder::End end{};
    const std::vector<Any> read = read_all(std::string_view(framed.bytes).substr(0, cut), &end);
    std::size_t whole = 0;
    while (whole < framed.ends.size() && framed.ends[whole] <= cut) {
      ++whole;
    }
    if (cut < JournalFormat::PREAMBLE_SIZE) {
      EXPECT_EQ(end, JournalFormat::Decoder::End::NO_JOURNAL) << cut;
      continue;
    }
    ASSERT_EQ(read.size(), whole) << "cut at " << cut;
    for (std::size_t i = 0; i < whole; ++i) {
      EXPECT_TRUE(read[i] == records[i]) << "cut at " << cut << ", record " << i;
    }
    const bool at_a_frame =
        cut == JournalFormat::PREAMBLE_SIZE || (whole > 0 && framed.ends[whole - 1] == cut);
    EXPECT_EQ(end,
              at_a_frame ? JournalFormat::Decoder::End::WHOLE : JournalFormat::Decoder::End::CUT)
        << cut;
  }
}

// Anything after the last record (random bytes, zeros as a file system leaves after a crash,
// the records of another journal, or this one's own again) is left out.
TEST(JournalFormatTest, LeavesOutAnythingAfterTheLastRecord) {
  const std::vector<Any> records = one_of_each();
  const Framed framed = frame_all(records);
  const Framed other = frame_all(records, 100);
  std::mt19937 random(3);
  std::string noise(200, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  const std::string tails[] = {
      noise,
      std::string(4096, '\0'),
      other.bytes.substr(JournalFormat::PREAMBLE_SIZE),
      framed.bytes.substr(JournalFormat::PREAMBLE_SIZE),
  };
  for (const std::string& tail : tails) {
    const std::string journal = framed.bytes + tail;
    JournalFormat::Decoder::End end{};
    const std::vector<Any> read = read_all(journal, &end);
    ASSERT_EQ(read.size(), records.size());
    EXPECT_NE(end, JournalFormat::Decoder::End::WHOLE);
    JournalFormat::Decoder decoder(journal);
    while (decoder.next()) {
    }
    EXPECT_EQ(decoder.whole_size(), framed.bytes.size());
  }
}

// A byte changed anywhere ends the journal at the record that holds it.
TEST(JournalFormatTest, ARecordChangedEndsTheJournalThere) {
  const std::vector<Any> records = one_of_each();
  const Framed framed = frame_all(records);
  for (std::size_t at = JournalFormat::PREAMBLE_SIZE; at < framed.bytes.size(); at += 3) {
    std::string changed = framed.bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    std::size_t holder = 0;
    while (framed.ends[holder] <= at) {
      ++holder;
    }
    JournalFormat::Decoder decoder(changed);
    std::size_t read = 0;
    while (decoder.next()) {
      ++read;
    }
    EXPECT_EQ(read, holder) << "byte " << at;
  }
  std::string other_preamble = framed.bytes;
  other_preamble[JournalFormat::MAGIC.size()] ^= 1;
  EXPECT_TRUE(read_all(other_preamble).empty());
}

}  // namespace
