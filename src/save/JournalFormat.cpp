/*
 * Writes records as frames and reads them back, carrying a running check from frame to frame.
 * Encoder and Decoder both seed that check from the preamble and step it through check_of, so
 * frames must be read in the order they were written. The decoder hands out views into the
 * caller's bytes, and the first end it meets is final.
 */
#include "JournalFormat.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include "Checksum.h"

namespace {

// Keeps just the lowest `bytes` bytes: 300 in four bytes becomes 2C 01 00 00.
void append_number(std::string& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>(value & 0xFFu));
    value >>= 8;
  }
}

// Starts at the last, most significant byte, so 2C 01 00 00 gives 300 again.
std::uint64_t read_number(std::string_view bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

std::uint64_t check_of(std::uint64_t before, std::string_view length, std::string_view record) {
  return Checksum(before).add(length).add(record).value();
}

}  // namespace

JournalFormat::Encoder::Encoder(std::uint64_t salt) : preamble_(MAGIC) {
  append_number(preamble_, salt, 8);
  check_ = Checksum::of(preamble_);
}

void JournalFormat::Encoder::frame(std::string_view record, std::string& out) {
  std::string length;
  append_number(length, record.size(), 4);
  // The check counts this record from here on, so a frame that then fails to reach the file makes
  // every later frame unreadable.
  check_ = check_of(check_, length, record);
  out.reserve(out.size() + FRAME_SIZE + record.size());
  out += length;
  out += record;
  append_number(out, check_, 8);
}

JournalFormat::Decoder::Decoder(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() < PREAMBLE_SIZE || !bytes.starts_with(MAGIC)) {
    end_ = End::NO_JOURNAL;
    return;
  }
  check_ = Checksum::of(bytes.substr(0, PREAMBLE_SIZE));
  whole_ = PREAMBLE_SIZE;
}

std::optional<std::string_view> JournalFormat::Decoder::next() {
  if (end_ != End::NONE) {
    return std::nullopt;
  }
  const std::string_view rest = bytes_.substr(whole_);
  if (rest.empty()) {
    end_ = End::WHOLE;
    return std::nullopt;
  }
  if (rest.size() < 4) {
    end_ = End::CUT;
    return std::nullopt;
  }
  const std::uint64_t length = read_number(rest.substr(0, 4));
  if (length > MAX_RECORD_SIZE) {
    end_ = End::DAMAGED;
    return std::nullopt;
  }
  // The length is at most 2^30 here, so the sum cannot overflow; a record of 5 bytes needs 17.
  if (rest.size() < FRAME_SIZE + length) {
    end_ = End::CUT;
    return std::nullopt;
  }
  const std::string_view record = rest.substr(4, length);
  const std::uint64_t check = check_of(check_, rest.substr(0, 4), record);
  if (check != read_number(rest.substr(4 + length, 8))) {
    end_ = End::DAMAGED;
    return std::nullopt;
  }
  // Moved on only after the check matched, so whole_ stays at the end of the last good frame.
  check_ = check;
  whole_ += FRAME_SIZE + length;
  return record;
}

std::uint64_t JournalFormat::new_salt() {
  std::uint64_t salt = 0;
  // GRND_NONBLOCK makes the call fail rather than wait; a short answer falls through as well.
  if (::getrandom(&salt, sizeof salt, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof salt)) {
    return salt;
  }
  // No randomness to be had yet: the time and the process tell files apart well enough.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  salt = static_cast<std::uint64_t>(now.tv_sec) * 1000000007u ^
         static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(::getpid()) << 40;
  return Checksum::of(std::string_view(reinterpret_cast<const char*>(&salt), sizeof salt));
}
