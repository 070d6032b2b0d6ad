#pragma once

#include <cstddef>
#include <string_view>

#include "ScreenFrame.h"

// The terminal's rows being filled: text placed anywhere, each byte with its paint, and cut where
// the row ends, by the columns its characters take (Utf8Text). Control characters are drawn as
// '?', so that no text (a file name, say) can move the terminal's cursor or change its modes.
class Canvas {
 public:
  Canvas(int rows, int columns);

  int rows() const { return static_cast<int>(frame.lines.size()); }

  // Writes the text from the column on, as far as the row's end. What the row holds before the
  // column must take a column a byte: text of longer characters (a name, a preview's arrow) is
  // the last thing on its row.
  void put(int row, int column, std::string_view text, char paint = ScreenFrame::PAINT_PLAIN);
  // The same with a paint for each byte of the text: `paint` is as long as `text`.
  void put(int row, int column, std::string_view text, std::string_view paint);
  // The caret, where the terminal's cursor is shown.
  void place_caret(int row, int column);
  // The frame, each row without the blanks that end it.
  ScreenFrame finish() &&;

 private:
  // Makes room for `text` from the column on, cut to the row's end; gives how much of it fits.
  std::string_view make_room(int row, int column, std::string_view text);

  std::size_t width;
  ScreenFrame frame;
};
