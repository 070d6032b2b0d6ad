#pragma once

#include "ScreenKey.h"

// Where the help stands: its first line in view, moved by the arrows, the pages, Home and End,
// and held to its last page once its lines are known at the terminal's width.
class HelpPager {
 public:
  // The help from its first line.
  void open() { first = 0; }
  // Scrolls by the key, by `page` lines for PgUp and PgDn; false for a key that does not scroll
  // the help, which leaves it.
  bool press(const ScreenKey& key, int page);
  // No further than the last page of a help of `line_count` lines shown `room` at a time.
  void settle(int line_count, int room);
  int top() const { return first; }

 private:
  int first = 0;
};
