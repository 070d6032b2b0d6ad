#pragma once

#include <string>

// Display widths come from the locale, as on the screen: for as long as this lives, characters
// are read in a UTF-8 locale where the machine has one, and the locale before it comes back
// after.
class Utf8Locale {
 public:
  Utf8Locale();
  ~Utf8Locale();
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

  // False on a machine with no UTF-8 locale: widths cannot be checked there.
  bool found() const { return found_; }

 private:
  std::string previous_;
  bool found_ = false;
};
