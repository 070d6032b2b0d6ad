#include "TurnChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

namespace {

// One of the chart's figures: what it is called, and how to read it from a turn's figures.
struct Series {
  const char* name;
  const char* unit;
  std::int64_t TurnFigures::*figure;
};
constexpr std::array<Series, 3> SERIES{{
    {"Population", "", &TurnFigures::population},
    {"Budget", "$", &TurnFigures::budget},
    {"Revenue", "", &TurnFigures::revenue},
}};

// From a row's lowest eighth to the whole of it.
constexpr std::array<std::string_view, 8> BLOCKS{"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr std::array<std::string_view, 2> ASCII_STEPS{".", "#"};

constexpr std::string_view AXIS_WORD = "Turn";

// Each line is cut to the width; every character of the chart is one column, so counting
// characters is counting columns.
std::string fitted(std::string line, int width) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80 &&
        characters++ == static_cast<std::size_t>(std::max(width, 0))) {
      line.resize(at);
      break;
    }
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string title(std::span<const TurnFigures> all, std::size_t shown) {
  if (all.empty()) {
    return "No turn recorded yet";
  }
  const int first = all[all.size() - shown].turn;
  const int last = all.back().turn;
  if (all.size() == 1) {
    return "Turn " + std::to_string(last) + " only: the chart grows as turns are played";
  }
  std::string text = "Turns " + std::to_string(first) + " to " + std::to_string(last);
  if (shown < all.size()) {
    text += ": the last " + std::to_string(shown) + " of " + std::to_string(all.size());
  }
  return text;
}

// The bars of one figure over the turns shown, `rows` lines high, each led by its label.
void draw_band(const Series& series, std::span<const TurnFigures> shown, int rows,
               std::size_t label_width, bool utf8, std::vector<std::string>& lines) {
  const std::int64_t latest = shown.back().*series.figure;
  lines.push_back(std::string(series.name) + ": " + series.unit + std::to_string(latest));
  if (rows <= 0) {
    return;
  }
  const auto [lowest, highest] = std::minmax_element(
      shown.begin(), shown.end(), [&](const TurnFigures& a, const TurnFigures& b) {
        return a.*series.figure < b.*series.figure;
      });
  const std::int64_t low = (*lowest).*series.figure;
  const std::int64_t high = (*highest).*series.figure;
  const int steps_per_row =
      utf8 ? static_cast<int>(BLOCKS.size()) : static_cast<int>(ASCII_STEPS.size());
  const int steps = rows * steps_per_row;
  // Every turn shows at least its lowest step, so that a turn at the bottom of the scale is
  // still seen to be there. The span is taken in floating point: the highest less the lowest
  // can pass what any integer holds.
  std::vector<int> heights;
  heights.reserve(shown.size());
  for (const TurnFigures& turn : shown) {
    int height = 1;
    if (high != low) {
      const double part = (static_cast<double>(turn.*series.figure) - static_cast<double>(low)) /
                          (static_cast<double>(high) - static_cast<double>(low));
      height = 1 + static_cast<int>(std::lround(part * (steps - 1)));
    }
    heights.push_back(std::clamp(height, 1, steps));
  }
  for (int row = 0; row < rows; ++row) {
    std::string label;
    if (row == 0 && (high != low || rows == 1)) {
      label = std::to_string(high);
    } else if (row == rows - 1) {
      label = std::to_string(low);
    }
    std::string line = right_aligned(label, label_width) + " |";
    const int below = (rows - 1 - row) * steps_per_row;
    for (const int height : heights) {
      const int filled = std::clamp(height - below, 0, steps_per_row);
      if (filled == 0) {
        line += ' ';
      } else if (utf8) {
        line += BLOCKS[static_cast<std::size_t>(filled - 1)];
      } else {
        line += ASCII_STEPS[static_cast<std::size_t>(filled - 1)];
      }
    }
    lines.push_back(std::move(line));
  }
}

// The smallest of 1, 2, 5, 10, 20, 50... that is at least `least`.
int round_step(int least) {
  for (int factor = 1;; factor *= 10) {
    for (const int multiple : {1, 2, 5}) {
      if (multiple * factor >= least) {
        return multiple * factor;
      }
    }
  }
}

// The turns along the bottom: the first one shown, then round numbers as room allows.
std::string turn_axis(std::span<const TurnFigures> shown, std::size_t label_width) {
  std::string axis = right_aligned(std::string(AXIS_WORD), label_width) + "  ";
  const std::size_t origin = axis.size();
  const std::size_t longest = std::to_string(shown.back().turn).size();
  const int step = round_step(static_cast<int>(longest) + 2);
  for (std::size_t column = 0; column < shown.size(); ++column) {
    const int turn = shown[column].turn;
    if (column != 0 && turn % step != 0) {
      continue;
    }
    const std::string number = std::to_string(turn);
    const std::size_t at = origin + column;
    // A number after the first needs a space before it, and to end within the bars.
    if (column != 0 && (at < axis.size() + 1 || column + number.size() > shown.size())) {
      continue;
    }
    axis.resize(at, ' ');
    axis += number;
  }
  return axis;
}

}  // namespace

std::vector<std::string> TurnChart::lines(int width, int height, bool utf8) const {
  std::vector<std::string> chart;
  if (height <= 0) {
    return chart;
  }
  const std::span<const TurnFigures> all = turns;
  if (all.empty()) {
    chart.push_back(fitted(title(all, 0), width));
    chart.resize(static_cast<std::size_t>(height));
    return chart;
  }

  // The labels take the room of the widest number any turn has; as every label is the lowest
  // or the highest of some turns, none is wider.
  std::size_t label_width = AXIS_WORD.size();
  for (const TurnFigures& turn : all) {
    for (const Series& series : SERIES) {
      label_width = std::max(label_width, std::to_string(turn.*series.figure).size());
    }
  }
  const int bar_columns = std::max(1, width - static_cast<int>(label_width) - 2);
  const std::size_t shown_count = std::min(all.size(), static_cast<std::size_t>(bar_columns));
  const std::span<const TurnFigures> shown = all.last(shown_count);

  chart.push_back(title(all, shown_count));
  // The title, each band's name and the turns take a line each; the bars share the rest.
  const int bar_rows = std::max(0, height - 2 - static_cast<int>(SERIES.size()));
  const int band_count = static_cast<int>(SERIES.size());
  for (int band = 0; band < band_count; ++band) {
    const int rows = bar_rows / band_count + (band < bar_rows % band_count ? 1 : 0);
    draw_band(SERIES[static_cast<std::size_t>(band)], shown, rows, label_width, utf8, chart);
  }
  chart.push_back(turn_axis(shown, label_width));

  // On a screen too small for the whole chart, its top shows.
  chart.resize(static_cast<std::size_t>(height));
  for (std::string& line : chart) {
    line = fitted(std::move(line), width);
  }
  return chart;
}
