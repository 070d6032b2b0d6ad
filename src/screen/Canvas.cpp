/*
 * Builds a frame from text put at rows and columns, with one paint byte beside each byte of text.
 * Both put methods let make_room clip the text and lengthen the two strings, then overwrite in
 * place. finish() moves the frame out, so it comes last.
 */
#include "Canvas.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Utf8Text.h"

Canvas::Canvas(int rows, int columns)
    : width(static_cast<std::size_t>(std::max(columns, 0))),
      frame{std::vector<std::string>(static_cast<std::size_t>(std::max(rows, 0))),
            std::vector<std::string>(static_cast<std::size_t>(std::max(rows, 0)))} {}

namespace {

// One byte replaces one byte, so text and paint stay aligned.
char drawn(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x20 || code == 0x7f ? '?' : byte;
}

}  // namespace

std::string_view Canvas::make_room(int row, int column, std::string_view text) {
  if (row < 0 || row >= rows() || column < 0 || static_cast<std::size_t>(column) >= width) {
    return {};
  }
  std::string& line = frame.lines[static_cast<std::size_t>(row)];
  std::string& painted = frame.paint[static_cast<std::size_t>(row)];
  const auto start = static_cast<std::size_t>(column);
  const std::string_view shown = Utf8Text::head(text, static_cast<int>(width - start));
  // Lines start empty and grow only as far as needed: with 3 bytes held, 2 more put at column 5
  // make 7, the gap filled with plain spaces.
  if (line.size() < start + shown.size()) {
    line.resize(start + shown.size(), ' ');
    painted.resize(start + shown.size(), ScreenFrame::PAINT_PLAIN);
  }
  return shown;
}

void Canvas::put(int row, int column, std::string_view text, char paint) {
  const std::string_view shown = make_room(row, column, text);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    frame.lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column) + i] =
        drawn(shown[i]);
    frame.paint[static_cast<std::size_t>(row)][static_cast<std::size_t>(column) + i] = paint;
  }
}

void Canvas::put(int row, int column, std::string_view text, std::string_view paint) {
  const std::string_view shown = make_room(row, column, text);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    frame.lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column) + i] =
        drawn(shown[i]);
    // The paint must be at least as long as the text shown, as both share one index.
    frame.paint[static_cast<std::size_t>(row)][static_cast<std::size_t>(column) + i] = paint[i];
  }
}

void Canvas::place_caret(int row, int column) {
  frame.caret_row = row;
  frame.caret_column = std::min(column, static_cast<int>(width) - 1);
}

ScreenFrame Canvas::finish() && {
  for (std::size_t row = 0; row < frame.lines.size(); ++row) {
    std::string& line = frame.lines[row];
    std::string& painted = frame.paint[row];
    // Painted spaces at the end stay, since their paint may show; plain ones leave both strings
    // together.
    while (!line.empty() && line.back() == ' ' && painted.back() == ScreenFrame::PAINT_PLAIN) {
      line.pop_back();
      painted.pop_back();
    }
  }
  return std::move(frame);
}
