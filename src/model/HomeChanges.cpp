/*
 * Packs the homes a turn changed into bytes and unpacks them again. Writer and reader each keep
 * the last cell, both starting from 0, so homes can only be read from the front, in order.
 */
#include "HomeChanges.h"

namespace {

std::uint64_t zigzag(std::int64_t value) {
  // The shift by 63 gives all ones for a negative value, which flips the doubled bits: -3 becomes
  // -6, then 5.
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace

void HomeChanges::write(std::uint64_t value) {
  while (value >= 0x80) {
    // The top bit says that more bytes follow: 300 is written as 0xAC, 0x02.
    code.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  code.push_back(static_cast<std::uint8_t>(value));
}

void HomeChanges::note(std::uint32_t cell, int before, int after, int max_population) {
  const Held held = before == 0                ? Held::NOBODY
                    : before == max_population ? Held::ITS_MAXIMUM
                                               : Held::OTHER;
  write(zigzag(std::int64_t{cell} - last_cell) << 2 | static_cast<std::uint64_t>(held));
  if (held == Held::OTHER) {
    write(zigzag(std::int64_t{before} - after));
  }
  last_cell = cell;
}

std::uint64_t HomeChanges::Reader::varint() {
  std::uint64_t value = 0;
  for (int shift = 0; at < changes.code.size(); shift += 7) {
    const std::uint8_t byte = changes.code[at++];
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) {
      break;
    }
  }
  return value;
}

std::optional<HomeChanges::Home> HomeChanges::Reader::next() {
  if (at == changes.code.size()) {
    return std::nullopt;
  }
  const std::uint64_t first = varint();
  cell = static_cast<std::uint32_t>(cell + unzigzag(first >> 2));
  const auto held = static_cast<Held>(first & 3);
  // Only OTHER has a second varint; reading one otherwise would swallow the next home's step.
  return Home{cell, held, held == Held::OTHER ? unzigzag(varint()) : 0};
}
