/*
 * Splits UTF-8 into units and measures them in terminal columns. decode() checks each sequence
 * through sequence_length() and continues(), and gives back a lone invalid byte when one fails, so
 * the loops built on it move on by at least one byte. columns() takes its widths from wcwidth(),
 * which follows the current locale. character_end() joins zero-width units to the one before, and
 * head() and tail() cut only at such ends.
 */
#include "Utf8Text.h"

#include <cwchar>

namespace {

bool is_continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xbf;
}

// A mark, a variation selector and the like: shown on the character before it.
bool joins_previous(const Utf8Text::Unit& unit) {
  return unit.valid && Utf8Text::columns(unit) == 0;
}

}  // namespace

std::size_t Utf8Text::sequence_length(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xc2 && lead <= 0xdf) {
    return 2;
  }
  if (lead >= 0xe0 && lead <= 0xef) {
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    return 4;
  }
  return 0;
}

bool Utf8Text::continues(std::string_view begun, unsigned char byte) {
  // Only the second byte's range depends on the lead: ED A0, which would begin the surrogate
  // U+D800, is refused here.
  if (begun.size() == 1) {
    switch (static_cast<unsigned char>(begun[0])) {
      case 0xe0:
        return byte >= 0xa0 && byte <= 0xbf;
      case 0xed:
        return byte >= 0x80 && byte <= 0x9f;
      case 0xf0:
        return byte >= 0x90 && byte <= 0xbf;
      case 0xf4:
        return byte >= 0x80 && byte <= 0x8f;
      default:
        break;
    }
  }
  return is_continuation(byte);
}

Utf8Text::Unit Utf8Text::decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return {1, lead, true};
  }
  const std::size_t length = sequence_length(lead);
  if (length == 0 || text.size() - at < length) {
    return {1, lead, false};
  }
  // The lead byte's bits after its length marker, then six bits from each continuation byte.
  char32_t code = lead & (0x7f >> length);
  // For E2 82 AC the lead leaves 2, then 0x82, then 0x20AC.
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    // Only the lead is given up, so reading resumes at the very next byte: in E2 41 42 both
    // letters survive.
    if (!continues(text.substr(at, i), byte)) {
      return {1, lead, false};
    }
    code = (code << 6) | (byte & 0x3f);
  }
  return {length, code, true};
}

bool Utf8Text::is_control(const Unit& unit) {
  return unit.valid && (unit.code < 0x20 || (unit.code >= 0x7f && unit.code < 0xa0));
}

int Utf8Text::columns(const Unit& unit) {
  // NUL must not reach wcwidth(), whose 0 would make it a mark on the character before.
  if (!unit.valid || unit.code < 0x80) {
    return 1;
  }
  const int width = ::wcwidth(static_cast<wchar_t>(unit.code));
  return width < 0 ? 1 : width;
}

std::size_t Utf8Text::character_end(std::string_view text, std::size_t at) {
  // The first unit is taken whatever its width, so a mark that opens the text is a character too.
  std::size_t end = at + decode(text, at).length;
  while (end < text.size()) {
    const Unit next = decode(text, end);
    if (!joins_previous(next)) {
      break;
    }
    end += next.length;
  }
  return end;
}

int Utf8Text::columns_of(std::string_view text) {
  int total = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = decode(text, at);
    total += columns(unit);
    at += unit.length;
  }
  return total;
}

std::string_view Utf8Text::head(std::string_view text, int width) {
  int used = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    // ASCII followed by ASCII: a character of one byte and one column, the common case.
    if (static_cast<unsigned char>(text[end]) < 0x80 &&
        (end + 1 == text.size() || static_cast<unsigned char>(text[end + 1]) < 0x80)) {
      if (used == width) {
        break;
      }
      ++used;
      ++end;
      continue;
    }
    // A character takes the columns of its first unit: the marks after it take none.
    const int taken = columns(decode(text, end));
    // A wide character is never split: two of them in width 3 give only the first.
    if (used + taken > width) {
      break;
    }
    used += taken;
    end = character_end(text, end);
  }
  return text.substr(0, end);
}

std::string_view Utf8Text::tail(std::string_view text, int width) {
  int left = columns_of(text);
  std::size_t start = 0;
  // The marks skipped with a character take no columns, so subtracting its first unit keeps `left`
  // exact.
  while (start < text.size() && left > width) {
    left -= columns(decode(text, start));
    start = character_end(text, start);
  }
  return text.substr(start);
}
