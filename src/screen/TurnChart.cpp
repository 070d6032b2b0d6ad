#include "TurnChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "Utf8Text.h"

namespace {

constexpr std::int64_t HIGHEST = std::numeric_limits<int>::max();
constexpr std::int64_t LOWEST = std::numeric_limits<int>::min();

// One of the chart's figures: what it is called, in full and in short, and the value of a turn
// given the records and the turn's index among them; nothing for a turn without one.
struct Series {
  const char* name;
  const char* short_name;
  const char* unit;
  std::optional<std::int64_t> (*value)(std::span<const TurnFigures> turns, std::size_t at);
};
constexpr std::array<Series, 3> SERIES{{
    {"Population as it began", "Population", "",
     [](std::span<const TurnFigures> turns, std::size_t at) -> std::optional<std::int64_t> {
       return turns[at].population;
     }},
    {"Budget as it began", "Budget", "$",
     [](std::span<const TurnFigures> turns, std::size_t at) -> std::optional<std::int64_t> {
       return turns[at].budget;
     }},
    // A record holds what the turn before it brought: a turn's own revenue is in the next one.
    {"Revenue it brought when played", "Revenue brought", "",
     [](std::span<const TurnFigures> turns, std::size_t at) -> std::optional<std::int64_t> {
       if (at + 1 < turns.size()) {
         return turns[at + 1].revenue;
       }
       return std::nullopt;
     }},
}};

// From a row's lowest eighth to the whole of it.
constexpr std::array<std::string_view, 8> BLOCKS{"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr std::array<std::string_view, 2> ASCII_STEPS{".", "#"};

constexpr std::string_view AXIS_WORD = "Turn";
constexpr std::string_view AT_THE_LIMIT = " (at the limit)";

// Each line is cut to the width, and loses the blanks that end it.
std::string fitted(std::string line, int width) {
  line.resize(Utf8Text::head(line, std::max(width, 0)).size());
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The first of the forms that fits the width whole; the last, cut, when none does.
std::string first_fitting(std::initializer_list<std::string> forms, int width) {
  for (const std::string& form : forms) {
    if (Utf8Text::columns_of(form) <= std::max(width, 0)) {
      return form;
    }
  }
  return fitted(*(forms.end() - 1), width);
}

std::string right_aligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// A figure as the panel shows it: marked where it is held at a 32-bit limit.
std::string figure_text(std::int64_t value, const char* unit) {
  std::string text = unit + std::to_string(value);
  if (value == HIGHEST || value == LOWEST) {
    text += AT_THE_LIMIT;
  }
  return text;
}

std::string ordinal(std::size_t number) {
  const std::size_t last_two = number % 100;
  const std::size_t last = number % 10;
  const char* suffix = last_two >= 11 && last_two <= 13 ? "th"
                       : last == 1                      ? "st"
                       : last == 2                      ? "nd"
                       : last == 3                      ? "rd"
                                                        : "th";
  return std::to_string(number) + suffix;
}

// The picked turn, and where it stands among the turns of the session.
std::string title(std::span<const TurnFigures> all, std::size_t picked, int width) {
  if (all.empty()) {
    return fitted("No turn recorded yet", width);
  }
  const std::string turn =
      "Turn " + std::to_string(all[picked].turn) +
      (all[picked].turn == HIGHEST ? std::string(AT_THE_LIMIT) : std::string());
  if (all.size() == 1) {
    return first_fitting({turn + " only: the chart grows as turns are played", turn + " only"},
                         width);
  }
  const std::string count = std::to_string(all.size());
  return first_fitting(
      {turn + ", the " + ordinal(picked + 1) + " of the " + count + " turns of this session",
       turn + " (" + std::to_string(picked + 1) + " of " + count + ")", turn},
      width);
}

// The bars of one figure over the turns shown, `rows` lines high, each led by its label, under
// a line with the picked turn's value.
void draw_band(const Series& series, std::span<const TurnFigures> all, std::size_t first,
               std::size_t count, std::size_t picked, int rows, std::size_t label_width, bool utf8,
               int width, std::vector<std::string>& lines) {
  const std::optional<std::int64_t> chosen = series.value(all, picked);
  const std::string value = chosen ? figure_text(*chosen, series.unit) : "none yet";
  const std::string named = std::string(series.name) + ": " + value;
  lines.push_back(first_fitting({chosen ? named : named + ", it is the turn in play",
                                 std::string(series.short_name) + ": " + value},
                                width));
  if (rows <= 0) {
    return;
  }
  std::vector<std::optional<std::int64_t>> values;
  values.reserve(count);
  std::optional<std::int64_t> low;
  std::optional<std::int64_t> high;
  for (std::size_t at = first; at < first + count; ++at) {
    values.push_back(series.value(all, at));
    if (const std::optional<std::int64_t> v = values.back()) {
      low = low ? std::min(*low, *v) : *v;
      high = high ? std::max(*high, *v) : *v;
    }
  }
  const int steps_per_row =
      utf8 ? static_cast<int>(BLOCKS.size()) : static_cast<int>(ASCII_STEPS.size());
  const int steps = rows * steps_per_row;
  // Every turn with a value shows at least its lowest step, so that a turn at the bottom of the
  // scale is still seen to be there. The span is taken in floating point: the highest less the
  // lowest can pass what any integer holds.
  std::vector<int> heights;
  heights.reserve(count);
  for (const std::optional<std::int64_t>& v : values) {
    int height = v ? 1 : 0;
    if (v && *high != *low) {
      const double part = (static_cast<double>(*v) - static_cast<double>(*low)) /
                          (static_cast<double>(*high) - static_cast<double>(*low));
      height = std::clamp(1 + static_cast<int>(std::lround(part * (steps - 1))), 1, steps);
    }
    heights.push_back(height);
  }
  for (int row = 0; row < rows; ++row) {
    std::string label;
    if (low && row == 0 && (*high != *low || rows == 1)) {
      label = std::to_string(*high);
    } else if (low && row == rows - 1) {
      label = std::to_string(*low);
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

// The turns along the bottom: the first one shown, then round numbers as room allows, each
// under its own column. A turn held at the limit repeats its number: only the first of them is
// labelled.
std::string turn_axis(std::span<const TurnFigures> shown, std::size_t label_width) {
  std::string axis = right_aligned(std::string(AXIS_WORD), label_width) + "  ";
  const std::size_t origin = axis.size();
  const std::size_t longest = std::to_string(shown.back().turn).size();
  const int step = round_step(static_cast<int>(longest) + 2);
  for (std::size_t column = 0; column < shown.size(); ++column) {
    const int turn = shown[column].turn;
    const bool repeated = column != 0 && shown[column - 1].turn == turn;
    if (column != 0 && (turn % step != 0 || repeated)) {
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

std::size_t TurnChart::label_width() const {
  // The labels take the room of the widest number any turn has; as every label is the lowest or
  // the highest of some turns, none is wider.
  std::size_t width = AXIS_WORD.size();
  for (std::size_t at = 0; at < turns.size(); ++at) {
    for (const Series& series : SERIES) {
      if (const std::optional<std::int64_t> value = series.value(turns, at)) {
        width = std::max(width, std::to_string(*value).size());
      }
    }
  }
  return width;
}

std::size_t TurnChart::room(int width) const {
  return static_cast<std::size_t>(std::max(1, width - static_cast<int>(label_width()) - 2));
}

std::vector<std::string> TurnChart::lines(int width, int height, bool utf8, std::size_t first,
                                          std::size_t picked) const {
  std::vector<std::string> chart;
  if (height <= 0) {
    return chart;
  }
  const std::span<const TurnFigures> all = turns;
  if (all.empty()) {
    chart.push_back(title(all, 0, width));
    chart.resize(static_cast<std::size_t>(height));
    return chart;
  }
  const std::size_t labels = label_width();
  const std::size_t count = std::min(all.size(), room(width));
  first = std::min(first, all.size() - count);
  picked = std::min(picked, all.size() - 1);

  chart.push_back(title(all, picked, width));
  // The title, each band's name, the mark and the turns take a line each; the bars share the
  // rest.
  const int bar_rows = std::max(0, height - 3 - static_cast<int>(SERIES.size()));
  const int band_count = static_cast<int>(SERIES.size());
  for (int band = 0; band < band_count; ++band) {
    const int rows = bar_rows / band_count + (band < bar_rows % band_count ? 1 : 0);
    draw_band(SERIES[static_cast<std::size_t>(band)], all, first, count, picked, rows, labels, utf8,
              width, chart);
  }
  if (picked >= first && picked < first + count) {
    chart.push_back(std::string(labels + 2 + (picked - first), ' ') + "^");
  } else {
    chart.emplace_back();
  }
  chart.push_back(turn_axis(all.subspan(first, count), labels));

  // On a screen too small for the whole chart, its top shows.
  chart.resize(static_cast<std::size_t>(height));
  for (std::string& line : chart) {
    line = fitted(std::move(line), width);
  }
  return chart;
}
