#pragma once

#include <cstdint>
#include <limits>

// Every figure of the game is a 32-bit int. Figures are worked out in 64 bits and then
// saturated, so a huge city reaches the limit and stays there instead of wrapping round.
inline constexpr int saturate(std::int64_t value) {
  constexpr std::int64_t lowest = std::numeric_limits<int>::min();
  constexpr std::int64_t highest = std::numeric_limits<int>::max();
  return static_cast<int>(value < lowest ? lowest : value > highest ? highest : value);
}
