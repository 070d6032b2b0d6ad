/*
 * Edits one line of UTF-8 text by byte offsets and shows a window of it measured in display
 * columns. Moves and deletions of a character or word search a sorted list of the offsets where
 * characters begin, so the caret steps over whole characters. Each change to the text ends in
 * settle, which puts the caret and the view's start back on such offsets. follow_caret then
 * chooses the view's start for a width, and view only reads it, so follow_caret comes first, with
 * the same width.
 */
#include "LineEditor.h"

#include <algorithm>

#include "Utf8Text.h"

namespace {

// The list is never empty: empty text gives {0}. The closing size lets callers look up a caret at
// the end, and find where the last character ends as the next entry.
std::vector<std::size_t> boundaries_of(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at = Utf8Text::character_end(text, at)) {
    starts.push_back(at);
  }
  starts.push_back(text.size());
  return starts;
}

int columns_in(std::string_view text, std::size_t from, std::size_t to) {
  return Utf8Text::columns_of(text.substr(from, to - from));
}

}  // namespace

bool LineEditor::insert(std::string_view typed) {
  std::string accepted;
  accepted.reserve(typed.size());
  for (std::size_t at = 0; at < typed.size();) {
    const Utf8Text::Unit unit = Utf8Text::decode(typed, at);
    if (!Utf8Text::is_control(unit)) {
      accepted.append(typed.substr(at, unit.length));
    }
    at += unit.length;
  }
  std::size_t taken = accepted.size();
  if (taken > room()) {
    // Cut where a character begins, so that neither half of one goes in.
    const std::vector<std::size_t> starts = boundaries_of(accepted);
    // With 2 bytes of room and "a" followed by a two-byte character, the starts are 0, 1 and 3;
    // the last one not past 2 is 1, so only "a" goes in.
    taken = *(std::upper_bound(starts.begin(), starts.end(), room()) - 1);
  }
  line.insert(caret_at, accepted, 0, taken);
  caret_at += taken;
  // A combining mark right after the insertion joins the last character typed, and the caret must
  // then move past it.
  settle();
  return taken == accepted.size();
}

bool LineEditor::insert_whole(std::string_view typed) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < typed.size();) {
    const Utf8Text::Unit unit = Utf8Text::decode(typed, at);
    kept += Utf8Text::is_control(unit) ? 0 : unit.length;
    at += unit.length;
  }
  // insert runs only when the count fits, so it has nothing to cut here and returns true.
  return kept <= room() && insert(typed);
}

bool LineEditor::set_text(std::string_view offered) {
  // Emptied first, so that the whole limit is free for the new text; `offered` must therefore not
  // view the line itself.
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

// With the caret at 9, after "foo bar" and two spaces, the first loop goes back to 7 and the
// second to 4, which leaves "foo" and its space.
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

void LineEditor::follow_caret(int width) {
  settle();
  if (width <= 0) {
    return;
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
  // For "abcdef" in 5 columns with the caret at the end, 6 + 1 and 5 + 1 are too wide and 4 + 1
  // fits, so the view begins at "c".
  while (first < caret_index && columns_in(line, starts[first], caret_at) + caret_cell > width) {
    ++first;
  }
  // Room left at the right after the line shrank: show as much of the line as fits, rather
  // than hiding its beginning beside an empty view.
  const int end_cell = caret_at == line.size() ? 1 : 0;
  // Everything from the earlier start to the line's end must fit, so going back cannot push the
  // caret out of view.
  while (first > 0 && columns_in(line, starts[first - 1], line.size()) + end_cell <= width) {
    --first;
  }
  view_start = starts[first];
}

LineEditor::View LineEditor::view(int width) const {
  View shown;
  if (width <= 0) {
    return shown;
  }
  int used = 0;
  std::size_t at = view_start;
  while (at < line.size()) {
    const std::size_t end = Utf8Text::character_end(line, at);
    const int columns = columns_in(line, at, end);
    if (used + columns > width) {
      break;
    }
    while (at < end) {
      const Utf8Text::Unit unit = Utf8Text::decode(line, at);
      if (unit.valid) {
        shown.text.append(line, at, unit.length);
      } else {
        shown.text.push_back('?');
      }
      at += unit.length;
    }
    used += columns;
  }
  // settle keeps the view's start at or before the caret, so this length cannot wrap below zero.
  shown.caret_column = columns_in(line, view_start, caret_at);
  return shown;
}

std::size_t LineEditor::controls_in(std::string_view text) {
  std::size_t controls = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Text::Unit unit = Utf8Text::decode(text, at);
    controls += Utf8Text::is_control(unit) ? 1 : 0;
    at += unit.length;
  }
  return controls;
}

std::vector<std::size_t> LineEditor::boundaries() const {
  return boundaries_of(line);
}

// The caret goes forward to a boundary, the view's start back to one. The caret is settled first
// because it caps the view's start; its own cap at the line's size keeps the search from running
// off the list.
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
