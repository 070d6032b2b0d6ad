#pragma once

#include <string>
#include <vector>

// The help of the full screen as lines of text: the keys (the commands from their table,
// ScreenKeys, and the kinds' letters), a question's keys, the status, the preview, the chart, how
// a home grows and each kind's letter, price and rule, every line broken to the width.
class HelpText {
 public:
  static std::vector<std::string> lines(int columns);
};
