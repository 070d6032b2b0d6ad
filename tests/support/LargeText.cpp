/*
 * Finds the first byte where two texts part and builds a one-line report from that single offset.
 * Everything before it is equal, so line and column are counted in the expected text alone, and
 * the same offset cuts a short excerpt, escaped, from each text.
 */
#include "LargeText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bytes shown on each side of the first difference.
constexpr std::size_t AROUND = 16;

std::string escaped(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and print as
    // more than two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\' || c == '"') {
      shown += '\\';
      shown += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Appended piece by piece: g++ 12 at -O2 wrongly warns about the overflow of a chain of `+`.
std::string around(std::string_view text, std::size_t at) {
  // Offsets are unsigned: near the start, at - AROUND would wrap round.
  const std::size_t from = at > AROUND ? at - AROUND : 0;
  std::string shown = "\"";
  shown.append(escaped(text.substr(from, at - from)));
  shown.push_back('[');
  shown.append(escaped(text.substr(std::min(at, text.size()), AROUND)));
  shown.push_back('"');
  return shown;
}

}  // namespace

std::string first_difference(std::string_view expected, std::string_view actual) {
  const auto [left, right] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  // Both ends must be reached: a text that is only the beginning of the other still differs, at
  // the shorter one's end.
  if (left == expected.end() && right == actual.end()) {
    return "";
  }
  const auto at = static_cast<std::size_t>(left - expected.begin());
  const std::string_view before = expected.substr(0, at);
  const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  std::string report = "expected " + std::to_string(expected.size()) + " bytes, got ";
  report.append(std::to_string(actual.size()));
  report.append("; first difference at byte " + std::to_string(at));
  report.append(" (line " + std::to_string(line + 1) + ", column ");
  report.append(std::to_string(at - line_start + 1) + "): expected ");
  report.append(around(expected, at) + ", got ");
  report.append(around(actual, at));
  return report;
}
