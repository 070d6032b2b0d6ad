#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// How the screen fits text into the columns it has, measured as the terminal shows it
// (Utf8Text): lines broken at spaces, a quoted name cut in the middle so that the words around it
// stay whole, the first of several forms that fits.
class ScreenText {
 public:
  // The text in lines of at most `width` columns, broken at spaces where it can, and inside a
  // word only where the word alone is wider than a line.
  static std::vector<std::string> wrap(std::string_view text, std::size_t width);
  // A line that quotes a name, whole where it fits `width` columns; otherwise with the name cut
  // in the middle, its beginning and its end kept either side of an ellipsis ("…" where the
  // terminal takes UTF-8, "..." elsewhere), so that the words around it stay whole. Where even
  // that leaves no room, the words after the name are cut.
  static std::string fitted_name(std::string_view before, std::string_view name,
                                 std::string_view after, int width, bool utf8);
  // The first of the forms that fits the width whole, or nothing.
  static std::string first_fitting(std::initializer_list<std::string_view> forms, int width);
};
