/*
 * Turns an overlay's figures into a character for each cell and legends that explain them. The
 * largest figure is found first, since both the digits and the legends depend on it, except for
 * homes, which have a fixed scale. The legends run from the longest wording to the shortest.
 */
#include "OverlayView.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "BuildGains.h"
#include "CityView.h"

namespace {

using Layer = OverlayView::Layer;

// The largest figure in view, or 0 where none is above 0.
std::int64_t largest(const MapOverlay::Figures& figures) {
  // Starting from 0 leaves losses out, so a result of 0 means that no digit will be scaled.
  std::int64_t most = 0;
  for (const std::optional<std::int64_t>& figure : figures.cells) {
    if (figure) {
      most = std::max(most, *figure);
    }
  }
  return most;
}

// 1 to 9 for a figure above 0, up to the largest: the nearest ninth of it above.
char digit_on_scale(std::int64_t figure, std::int64_t most) {
  // Rounds up, so that the smallest gain still shows as 1: with a largest of 940, a figure of 1
  // gives 948 / 940 = 1, 105 gives 1884 / 940 = 2, and 940 gives 9399 / 940 = 9. The figure must
  // lie between 1 and the largest, which also keeps the divisor above 0.
  return static_cast<char>('0' + (9 * figure + most - 1) / most);
}

}  // namespace

OverlayView::Shown OverlayView::show(const Overlay& overlay, const MapOverlay::Figures& figures) {
  Shown shown;
  // A cell without a figure keeps '\0', which sets it apart from one whose figure is 0.
  shown.cells.resize(figures.cells.size(), '\0');
  const std::int64_t most = largest(figures);
  for (std::size_t i = 0; i < figures.cells.size(); ++i) {
    const std::optional<std::int64_t>& figure = figures.cells[i];
    if (!figure) {
      continue;
    }
    if (overlay.layer == Layer::HOMES) {
      // A population a loaded file holds outside its bounds shows at the nearer end.
      shown.cells[i] =
          *figure >= 100 ? FULL : static_cast<char>('0' + std::max<std::int64_t>(*figure, 0) / 10);
    } else if (*figure > 0) {
      // A figure above 0 makes the largest at least as great, so the division is sound.
      shown.cells[i] = digit_on_scale(*figure, most);
    } else {
      shown.cells[i] = *figure < 0 && overlay.layer == Layer::BUILD ? LOSS : NONE;
    }
  }
  switch (overlay.layer) {
    case Layer::BUILD: {
      // The kind is read for this layer alone and must be set for it.
      const bool revenue = BuildGains::measure_of(*overlay.kind) == BuildGains::Measure::REVENUE;
      const std::string name(overlay.kind->name);
      const std::string lead = "Overlay: " + CityView::with_article(name) + " here";
      if (figures.left_out) {
        shown.legends = {lead + ": left out, it would take a pass over every building",
                         name + " here: left out"};
        break;
      }
      const std::string measure = revenue ? "revenue" : "people";
      // Without a gain no digit is on the map, so the legend leaves the scale out.
      const std::string top = most > 0 ? "1-9 up to " + CityView::signed_figure(most) + ", " : "";
      const std::string loss = revenue ? "" : ", - fewer";
      shown.legends = {
          lead + ", " + measure + " next turn: " + top + ". none" + loss,
          name + " here: " + top + ". none" + loss,
          name + " here: " +
              (most > 0 ? "9 = " + CityView::signed_figure(most) + " " + measure : ". none")};
      break;
    }
    case Layer::HOMES:
      shown.legends = {"Overlay: how full each home is: 0-9 tenths, * full",
                       "Homes: 0-9 tenths full, * full"};
      break;
    case Layer::MINES:
      shown.legends = {
          "Overlay: what each mine earns next turn: " +
              (most > 0 ? "1-9 up to " + std::to_string(most) + ", " : std::string()) + ". nothing",
          "Mines: " +
              (most > 0 ? "9 = " + std::to_string(most) + " revenue" : std::string(". nothing"))};
      break;
  }
  return shown;
}
