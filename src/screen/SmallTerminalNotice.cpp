#include "SmallTerminalNotice.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "ScreenGeometry.h"
#include "Utf8Text.h"

namespace {

// The words of a text broken into lines of at most `width` columns, at its spaces alone; a
// word never breaks, and the words joined by NO_BREAK stay on one line (shown with a space).
// Nothing when some word is wider than the line.
constexpr char NO_BREAK = '_';
std::optional<std::vector<std::string>> wrapped_whole(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string word(text.substr(0, end));
    std::replace(word.begin(), word.end(), NO_BREAK, ' ');
    text.remove_prefix(std::min(end + 1, text.size()));
    if (Utf8Text::columns_of(word) > width) {
      return std::nullopt;
    }
    if (!line.empty() && Utf8Text::columns_of(line + " " + word) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::vector<std::string> SmallTerminalNotice::lines(int rows, int columns, int room) {
  const std::string needed = std::to_string(ScreenGeometry::MIN_COLUMNS) + NO_BREAK + "x" +
                             NO_BREAK + std::to_string(ScreenGeometry::MIN_ROWS);
  const std::string size =
      std::to_string(columns) + NO_BREAK + "x" + NO_BREAK + std::to_string(rows);
  std::string tight = needed;
  std::erase(tight, NO_BREAK);
  std::string loose = needed;
  std::replace(loose.begin(), loose.end(), NO_BREAK, ' ');
  // From the whole sentence down to the figures alone, and a mark where not even they fit.
  const std::vector<std::string> forms{
      "The game needs a terminal of at least " + needed + "; this one is " + size + ".",
      "The game needs a terminal of at least " + needed,
      needed + " needed",
      tight,
      loose,
      "!",
  };
  for (const std::string& form : forms) {
    std::optional<std::vector<std::string>> lines = wrapped_whole(form, columns);
    if (!lines || static_cast<int>(lines->size()) > room) {
      continue;
    }
    // Where a row is left, the one key that works.
    if (static_cast<int>(lines->size()) < room && rows == room &&
        Utf8Text::columns_of("q quits") <= columns) {
      lines->push_back("q quits");
    }
    return *lines;
  }
  return {};
}
