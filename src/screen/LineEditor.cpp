#include "LineEditor.h"

#include <algorithm>
#include <cwchar>

namespace {

// One code point of the line as read from its bytes, or one byte that is not valid UTF-8.
struct Unit {
  std::size_t length;
  char32_t code;
  bool valid;
};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

Unit decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return {1, lead, true};
  }
  std::size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return {1, lead, false};
  }
  if (text.size() - at < length) {
    return {1, lead, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) {
      return {1, lead, false};
    }
    code = (code << 6) | (byte & 0x3F);
  }
  // Overlong forms, UTF-16's surrogates and what lies past Unicode's last code point would let
  // one character be spelled in several ways: they are bytes, not characters.
  if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return {1, lead, false};
  }
  return {length, code, true};
}

bool is_control(const Unit& unit) {
  return unit.valid && (unit.code < 0x20 || (unit.code >= 0x7F && unit.code < 0xA0));
}

// Display columns, as the terminal will give them. A character the locale cannot show (wcwidth
// says -1) still takes a column, as a stray byte does: the caret must never stand on nothing.
int columns_of(const Unit& unit) {
  if (!unit.valid) {
    return 1;
  }
  const int width = ::wcwidth(static_cast<wchar_t>(unit.code));
  return width < 0 ? 1 : width;
}

// A combining mark, a variation selector and the like: shown on the character before it.
bool joins_previous(const Unit& unit) {
  return unit.valid && columns_of(unit) == 0;
}

std::vector<std::size_t> boundaries_of(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = decode(text, at);
    if (at == 0 || !joins_previous(unit)) {
      starts.push_back(at);
    }
    at += unit.length;
  }
  starts.push_back(text.size());
  return starts;
}

int columns_in(std::string_view text, std::size_t from, std::size_t to) {
  int columns = 0;
  for (std::size_t at = from; at < to;) {
    const Unit unit = decode(text, at);
    columns += columns_of(unit);
    at += unit.length;
  }
  return columns;
}

}  // namespace

bool LineEditor::insert(std::string_view typed) {
  std::string accepted;
  accepted.reserve(typed.size());
  for (std::size_t at = 0; at < typed.size();) {
    const Unit unit = decode(typed, at);
    if (!is_control(unit)) {
      accepted.append(typed.substr(at, unit.length));
    }
    at += unit.length;
  }
  std::size_t taken = accepted.size();
  if (taken > room()) {
    // Cut where a character begins, so that neither half of one goes in.
    const std::vector<std::size_t> starts = boundaries_of(accepted);
    taken = *(std::upper_bound(starts.begin(), starts.end(), room()) - 1);
  }
  line.insert(caret_at, accepted, 0, taken);
  caret_at += taken;
  settle();
  return taken == accepted.size();
}

bool LineEditor::insert_whole(std::string_view typed) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < typed.size();) {
    const Unit unit = decode(typed, at);
    kept += is_control(unit) ? 0 : unit.length;
    at += unit.length;
  }
  return kept <= room() && insert(typed);
}

bool LineEditor::set_text(std::string_view offered) {
  line.clear();
  caret_at = 0;
  view_start = 0;
  return insert(offered);
}

void LineEditor::left() {
  const std::vector<std::size_t> starts = boundaries();
  const auto here = std::lower_bound(starts.begin(), starts.end(), caret_at);
  if (here != starts.begin()) {
    caret_at = *(here - 1);
  }
  settle();
}

void LineEditor::right() {
  const std::vector<std::size_t> starts = boundaries();
  const auto next = std::upper_bound(starts.begin(), starts.end(), caret_at);
  if (next != starts.end()) {
    caret_at = *next;
  }
}

void LineEditor::home() {
  caret_at = 0;
  settle();
}

void LineEditor::end() {
  caret_at = line.size();
}

void LineEditor::delete_forward() {
  const std::vector<std::size_t> starts = boundaries();
  const auto next = std::upper_bound(starts.begin(), starts.end(), caret_at);
  if (next != starts.end()) {
    erase(caret_at, *next);
  }
}

void LineEditor::delete_backward() {
  const std::vector<std::size_t> starts = boundaries();
  const auto here = std::lower_bound(starts.begin(), starts.end(), caret_at);
  if (here != starts.begin()) {
    erase(*(here - 1), caret_at);
  }
}

void LineEditor::kill_to_start() {
  erase(0, caret_at);
}

void LineEditor::kill_to_end() {
  erase(caret_at, line.size());
}

void LineEditor::kill_word_before() {
  const std::vector<std::size_t> starts = boundaries();
  auto from = std::lower_bound(starts.begin(), starts.end(), caret_at);
  // A character is a space by its base: a space with a mark on it still parts two words.
  while (from != starts.begin() && line[*(from - 1)] == ' ') {
    --from;
  }
  while (from != starts.begin() && line[*(from - 1)] != ' ') {
    --from;
  }
  erase(*from, caret_at);
}

LineEditor::View LineEditor::view(int width) {
  settle();
  View shown;
  if (width <= 0) {
    shown.more_before = !line.empty();
    return shown;
  }
  const std::vector<std::size_t> starts = boundaries();
  const auto index_of = [&](std::size_t at) {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), at) -
                                    starts.begin());
  };
  const std::size_t caret_index = index_of(caret_at);
  // The caret needs a column of its own at the end of the line, and the whole of a wide
  // character when it stands on one.
  const int caret_cell =
      caret_at < line.size() ? std::max(1, columns_in(line, caret_at, starts[caret_index + 1])) : 1;
  std::size_t first = index_of(view_start);
  while (first < caret_index && columns_in(line, starts[first], caret_at) + caret_cell > width) {
    ++first;
  }
  // Room left at the right after the line shrank: show as much of the line as fits, rather
  // than hiding its beginning beside an empty view.
  const int end_cell = caret_at == line.size() ? 1 : 0;
  while (first > 0 && columns_in(line, starts[first - 1], line.size()) + end_cell <= width) {
    --first;
  }
  view_start = starts[first];

  int used = 0;
  std::size_t index = first;
  for (; index + 1 < starts.size(); ++index) {
    const int columns = columns_in(line, starts[index], starts[index + 1]);
    if (used + columns > width) {
      break;
    }
    for (std::size_t at = starts[index]; at < starts[index + 1];) {
      const Unit unit = decode(line, at);
      if (unit.valid) {
        shown.text.append(line, at, unit.length);
      } else {
        shown.text.push_back('?');
      }
      at += unit.length;
    }
    used += columns;
  }
  shown.caret_column = columns_in(line, view_start, caret_at);
  shown.more_before = first > 0;
  shown.more_after = index + 1 < starts.size();
  return shown;
}

int LineEditor::columns_of(std::string_view text) {
  return columns_in(text, 0, text.size());
}

std::string_view LineEditor::head(std::string_view text, int width) {
  const std::vector<std::size_t> starts = boundaries_of(text);
  std::size_t end = 0;
  int used = 0;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    used += columns_in(text, starts[i], starts[i + 1]);
    if (used > width) {
      break;
    }
    end = starts[i + 1];
  }
  return text.substr(0, end);
}

std::string_view LineEditor::tail(std::string_view text, int width) {
  const std::vector<std::size_t> starts = boundaries_of(text);
  std::size_t begin = text.size();
  int used = 0;
  for (std::size_t i = starts.size() - 1; i > 0; --i) {
    used += columns_in(text, starts[i - 1], starts[i]);
    if (used > width) {
      break;
    }
    begin = starts[i - 1];
  }
  return text.substr(begin);
}

std::size_t LineEditor::controls_in(std::string_view text) {
  std::size_t controls = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = decode(text, at);
    controls += is_control(unit) ? 1 : 0;
    at += unit.length;
  }
  return controls;
}

std::vector<std::size_t> LineEditor::boundaries() const {
  return boundaries_of(line);
}

void LineEditor::settle() {
  const std::vector<std::size_t> starts = boundaries();
  caret_at = *std::lower_bound(starts.begin(), starts.end(), std::min(caret_at, line.size()));
  view_start = std::min(view_start, caret_at);
  view_start = *(std::upper_bound(starts.begin(), starts.end(), view_start) - 1);
}

void LineEditor::erase(std::size_t from, std::size_t to) {
  line.erase(from, to - from);
  caret_at = from;
  settle();
}
