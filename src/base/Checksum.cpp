#include "Checksum.h"

namespace {

// The polynomial, bits reversed, as the xz format gives it.
constexpr std::uint64_t POLYNOMIAL = 0xC96C5795D7870F42u;

// Eight tables, so that eight bytes are taken at a time: table k gives the effect of a byte
// followed by k zero bytes.
using Tables = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr Tables make_tables() {
  Tables tables{};
  for (std::uint64_t byte = 0; byte < 256; ++byte) {
    std::uint64_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ ((crc & 1) != 0 ? POLYNOMIAL : 0);
    }
    tables[0][byte] = crc;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint64_t before = tables[k - 1][byte];
      tables[k][byte] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}

constexpr Tables TABLES = make_tables();

}  // namespace

Checksum& Checksum::add(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  std::uint64_t crc = state_;
  while (left >= 8) {
    // The bytes in the order they come, whatever the machine's: least significant first.
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) {
      word = word << 8 | at[i];
    }
    crc ^= word;
    crc = TABLES[7][crc & 0xFF] ^ TABLES[6][(crc >> 8) & 0xFF] ^ TABLES[5][(crc >> 16) & 0xFF] ^
          TABLES[4][(crc >> 24) & 0xFF] ^ TABLES[3][(crc >> 32) & 0xFF] ^
          TABLES[2][(crc >> 40) & 0xFF] ^ TABLES[1][(crc >> 48) & 0xFF] ^ TABLES[0][crc >> 56];
    at += 8;
    left -= 8;
  }
  for (; left > 0; --left, ++at) {
    crc = (crc >> 8) ^ TABLES[0][(crc ^ *at) & 0xFF];
  }
  state_ = crc;
  return *this;
}
