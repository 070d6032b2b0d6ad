#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// A 64-bit check of a run of bytes (the CRC-64 of the xz format), to tell a whole record of the
// journal from one cut short or overwritten, and a file's text from another. Every error in up
// to 64 bits in a row is caught, and any other change but once in 2^64.
//
// A check goes on from where it stood: Checksum(a).add(b) is Checksum(a followed by b), so that
// the journal chains its records, each check starting from the one before.
class Checksum {
 public:
  Checksum() = default;
  // Goes on from a value this class gave.
  explicit Checksum(std::uint64_t value) : state_(~value) {}

  Checksum& add(std::string_view bytes);
  std::uint64_t value() const { return ~state_; }

  static std::uint64_t of(std::string_view bytes) { return Checksum().add(bytes).value(); }

 private:
  std::uint64_t state_ = ~std::uint64_t{0};
};
