/*
 * Supplies the prompt for each question and reads typed answers strictly: a number must fill its
 * whole word, and a position must have exactly two. Anything else gives nothing rather than a
 * partial value, and ranges are not checked here.
 */
#include "ScreenQuestion.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "CityView.h"

namespace {

// The whole of `text` as one whole number, or nothing.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto read = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use, so "12a" is caught by the pointer and a
  // number too large for int by the error code. A minus sign is read.
  if (text.empty() || read.ec != std::errc() || read.ptr != end) {
    return std::nullopt;
  }
  return value;
}

// The words of `text` that spaces or a comma separate.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" ,", start), text.size());
    // Separators in a row leave empty stretches, skipped here: "3, 4" gives "3" and "4".
    if (end > start) {
      words.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return words;
}

}  // namespace

std::string ScreenQuestion::prompt(Kind kind) {
  switch (kind) {
    case GRID_SIZE:
      return "Size of the new city (an even number from " +
             std::to_string(CityView::SMALLEST_NEW_CITY) + " to " +
             std::to_string(CityView::LARGEST_NEW_CITY) + "): ";
    case LOAD:
      return "Load the city saved in: ";
    case SAVE:
      return "Save to: ";
    case JUMP:
      return "Jump to x y: ";
  }
  return {};
}

std::optional<int> ScreenQuestion::grid_size(std::string_view answer) {
  return whole_number(answer);
}

std::optional<Coordinates> ScreenQuestion::position(std::string_view answer) {
  const std::vector<std::string_view> words = words_of(answer);
  if (words.size() != 2) {
    return std::nullopt;
  }
  const std::optional<int> x = whole_number(words[0]);
  const std::optional<int> y = whole_number(words[1]);
  if (!x || !y) {
    return std::nullopt;
  }
  return Coordinates{*x, *y};
}
