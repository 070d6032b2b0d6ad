// The fuzzer's bytes as a journal, read twice. First as they are: the reader gives whole
// records only, each of which encodes back to its own bytes, and a journal cut where its whole
// records end gives them all again. Then as a list of records, each its length in two bytes and
// its bytes: those that are records are framed into a journal, which must read back as the very
// same records however it is cut, and replayed through a session, which must keep its figures
// (FigureCheck.h) and give a city that a save and a load keep as it is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "City.h"
#include "CitySession.h"
#include "FuzzSupport.h"
#include "JournalFormat.h"
#include "JournalRecord.h"
#include "JournalReplay.h"
#include "SaveFile.h"

namespace {

// A city this large is founded in a moment, and every action on it checked in a few.
constexpr int LARGEST_FUZZED_CITY = 64;

// The whole records of a journal's bytes, each checked against its own bytes.
std::vector<std::string> read_journal(std::string_view bytes, std::size_t* whole_size) {
  std::vector<std::string> payloads;
  JournalFormat::Decoder decoder(bytes);
  while (const std::optional<std::string_view> payload = decoder.next()) {
    if (const std::optional<JournalRecord::Any> record = JournalRecord::decode(*payload)) {
      if (JournalRecord::encode(*record) != *payload) {
        fuzz::fail("a record does not encode back to its own bytes");
      }
    }
    payloads.emplace_back(*payload);
  }
  if (decoder.whole_size() > bytes.size()) {
    fuzz::fail("the whole records end past the journal");
  }
  if (whole_size != nullptr) {
    *whole_size = decoder.whole_size();
  }
  return payloads;
}

bool is_fuzzed(const JournalRecord::Any& record) {
  const auto* founded = std::get_if<JournalRecord::Founded>(&record);
  return founded == nullptr || founded->grid_size <= LARGEST_FUZZED_CITY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::size_t whole_size = 0;
  const std::vector<std::string> raw = read_journal(bytes, &whole_size);
  if (read_journal(bytes.substr(0, whole_size), nullptr) != raw) {
    fuzz::fail("a journal cut where its whole records end reads otherwise");
  }

  std::vector<JournalRecord::Any> records;
  for (std::string_view rest = bytes; rest.size() >= 2;) {
    const std::size_t length =
        static_cast<unsigned char>(rest[0]) | static_cast<std::size_t>(rest[1]) << 8;
    rest.remove_prefix(2);
    const std::string_view payload = rest.substr(0, length);
    rest.remove_prefix(payload.size());
    if (std::optional<JournalRecord::Any> record = JournalRecord::decode(payload)) {
      if (is_fuzzed(*record)) {
        records.push_back(std::move(*record));
      }
    }
  }

  JournalFormat::Encoder encoder(size);
  std::string journal = encoder.preamble();
  std::vector<std::size_t> ends;
  for (const JournalRecord::Any& record : records) {
    encoder.frame(JournalRecord::encode(record), journal);
    ends.push_back(journal.size());
  }
  const std::size_t cut = size == 0 ? journal.size() : journal.size() * data[0] / 255;
  std::size_t expected = 0;
  while (expected < ends.size() && ends[expected] <= cut) {
    ++expected;
  }
  const std::vector<std::string> framed =
      read_journal(std::string_view(journal).substr(0, cut), nullptr);
  if (framed.size() != expected) {
    fuzz::fail("a framed journal cut short reads another count of records");
  }
  for (std::size_t i = 0; i < framed.size(); ++i) {
    if (framed[i] != JournalRecord::encode(records[i])) {
      fuzz::fail("a framed journal reads another record");
    }
  }

  CitySession session;
  JournalReplay replay(session);
  for (const JournalRecord::Any& record : records) {
    if (!replay.apply(record)) {
      if (!replay.stopped() || replay.stopped()->empty()) {
        fuzz::fail("a replay stopped without a reason");
      }
      break;
    }
  }
  if (session.has_city()) {
    if (session.drift()) {
      fuzz::fail("the replayed session's story drifted");
    }
    const std::string text = SaveFile::text(session.city());
    const Result<std::unique_ptr<City>> again = SaveFile::read_text(text);
    if (!again || SaveFile::text(*again.value()) != text) {
      fuzz::fail("a replayed city does not save and load as it is");
    }
  }
  return 0;
}
