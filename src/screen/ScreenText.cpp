#include "ScreenText.h"

#include <algorithm>

#include "Utf8Text.h"

std::vector<std::string> ScreenText::wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  const int room = static_cast<int>(std::max<std::size_t>(width, 1));
  while (Utf8Text::columns_of(text) > room) {
    // A column more than the line holds: a space there ends the line's last word.
    const std::string_view head = Utf8Text::head(text, room + 1);
    std::size_t cut = head.rfind(' ');
    if (cut == std::string_view::npos || cut == 0) {
      // A character wider than the whole line still goes on one of its own.
      cut = std::max(Utf8Text::head(text, room).size(), Utf8Text::character_end(text, 0));
      lines.emplace_back(text.substr(0, cut));
      text.remove_prefix(cut);
    } else {
      lines.emplace_back(text.substr(0, cut));
      text.remove_prefix(cut + 1);
    }
  }
  // The rest, unless a word cut to the line's width took it all.
  if (!text.empty() || lines.empty()) {
    lines.emplace_back(text);
  }
  return lines;
}

std::string ScreenText::fitted_name(std::string_view before, std::string_view name,
                                    std::string_view after, int width, bool utf8) {
  const std::string whole = std::string(before) + std::string(name) + std::string(after);
  if (Utf8Text::columns_of(whole) <= width) {
    return whole;
  }
  const std::string_view ellipsis = utf8 ? "…" : "...";
  if (name.empty()) {
    // No name to shorten: the end goes, and the ellipsis says so.
    return std::string(Utf8Text::head(whole, width - Utf8Text::columns_of(ellipsis))) +
           std::string(ellipsis);
  }
  const int room = width - Utf8Text::columns_of(before) - Utf8Text::columns_of(after) -
                   Utf8Text::columns_of(ellipsis);
  if (room >= 2) {
    const std::string_view head = Utf8Text::head(name, (room + 1) / 2);
    const std::string_view tail =
        Utf8Text::tail(name.substr(head.size()), room - Utf8Text::columns_of(head));
    return std::string(before) + std::string(head) + std::string(ellipsis) + std::string(tail) +
           std::string(after);
  }
  const std::string shortest = std::string(before) + std::string(ellipsis) + std::string(after);
  return std::string(Utf8Text::head(shortest, width));
}

std::string ScreenText::first_fitting(std::initializer_list<std::string_view> forms, int width) {
  for (const std::string_view form : forms) {
    if (Utf8Text::columns_of(form) <= width) {
      return std::string(form);
    }
  }
  return {};
}
