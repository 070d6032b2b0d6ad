// The checksum that frames the journal's records and tells a file's text from another.

#include "Checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The values the xz format's CRC-64 gives, from its published check value on.
TEST(ChecksumTest, GivesTheKnownValues) {
  struct Case {
    std::string bytes;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"123456789", 0x995DC9BBDF1939FAu},
      {"a", 0x330284772E652B05u},
  };
  for (const Case& known : cases) {
    EXPECT_EQ(Checksum::of(known.bytes), known.value) << known.bytes;
  }
}

// A check goes on from where it stood, wherever the bytes are cut, across the eight bytes the
// loop takes at a time and the bytes left after them.
TEST(ChecksumTest, GoesOnFromWhereItStood) {
  std::mt19937 random(7);
  std::string bytes(100, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  const std::uint64_t whole = Checksum::of(bytes);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    const std::uint64_t first = Checksum::of(std::string_view(bytes).substr(0, cut));
    EXPECT_EQ(Checksum(first).add(std::string_view(bytes).substr(cut)).value(), whole) << cut;
  }
}

// Any one byte changed, anywhere, changes the check.
TEST(ChecksumTest, TellsEveryByteChanged) {
  const std::string bytes = "10\n150\n1\n0\n5 6\n0\n";
  const std::uint64_t whole = Checksum::of(bytes);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      EXPECT_NE(Checksum::of(changed), whole) << at << " " << bit;
    }
  }
}

}  // namespace
