/*
 * Switches only character handling, keeping a copy of the old name because later setlocale calls
 * may overwrite it.
 */
#include "Utf8Locale.h"

#include <clocale>

Utf8Locale::Utf8Locale() : previous_(std::setlocale(LC_CTYPE, nullptr)) {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) {
      found_ = true;
      return;
    }
  }
}

Utf8Locale::~Utf8Locale() {
  std::setlocale(LC_CTYPE, previous_.c_str());
}
