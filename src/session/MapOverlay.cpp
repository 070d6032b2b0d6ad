/*
 * Turns an overlay's index into a layer, and a layer into figures for the cells in view. Each
 * layer goes through read_area, which clips the area to the city and asks the layer's own reader
 * about one cell at a time; an empty optional marks a cell without a figure. Only the build layer
 * uses the tally and a city it may change.
 */
#include "MapOverlay.h"

#include "BuildGains.h"

namespace {

// Visits the cells of the area inside the city column by column, in the order the city keeps
// them, and notes each figure `read` gives at its place in the rows.
template <typename Read>
MapOverlay::Figures read_area(const City& city, const CityArea& area, Read read) {
  MapOverlay::Figures figures;
  figures.area = area.inside(city);
  const CityArea& inside = figures.area;
  figures.cells.resize(static_cast<std::size_t>(inside.columns) *
                       static_cast<std::size_t>(inside.rows));
  for (int i = 0; i < inside.columns; ++i) {
    for (int j = 0; j < inside.rows; ++j) {
      const Coordinates at{inside.origin.x + i, inside.origin.y + j};
      // The walk goes by column but the storage by row: with 4 columns, i = 1 and j = 2 land at 2
      // * 4 + 1 = 9, where Figures::at looks for them.
      figures.cells[static_cast<std::size_t>(j) * static_cast<std::size_t>(inside.columns) +
                    static_cast<std::size_t>(i)] = read(at);
    }
  }
  return figures;
}

}  // namespace

MapOverlay::Overlay MapOverlay::overlay(std::size_t index) {
  if (index < BuildingKind::ALL.size()) {
    return {Layer::BUILD, &BuildingKind::ALL[index]};
  }
  // With n kinds, index n is the homes and n + 1 the mines.
  return {index == BuildingKind::ALL.size() ? Layer::HOMES : Layer::MINES, nullptr};
}

MapOverlay::Figures MapOverlay::figures(const Overlay& overlay, City& city, const CityTally& tally,
                                        const CityArea& area) {
  switch (overlay.layer) {
    case Layer::BUILD:
      return build_gains(city, tally, *overlay.kind, area);
    case Layer::HOMES:
      return fullness(city, area);
    case Layer::MINES:
      break;
  }
  return earnings(city, area);
}

MapOverlay::Figures MapOverlay::build_gains(City& city, const CityTally& tally,
                                            const BuildingKind& kind, const CityArea& area) {
  BuildGains gains(city, tally, kind);
  bool left_out = false;
  Figures figures =
      read_area(city, area, [&](const Coordinates& at) -> std::optional<std::int64_t> {
        if (!city.is_empty_at(at)) {
          return std::nullopt;
        }
        const std::optional<std::int64_t> gain = gains.at(at);
        // A single empty cell without a gain sets the flag for the whole area; occupied cells have
        // returned before this and do not count.
        left_out = left_out || !gain;
        return gain;
      });
  figures.left_out = left_out;
  return figures;
}

MapOverlay::Figures MapOverlay::fullness(const City& city, const CityArea& area) {
  return read_area(city, area, [&](const Coordinates& at) -> std::optional<std::int64_t> {
    const BuildingKind* kind = city.get_kind_at(at);
    if (kind == nullptr || kind->category != Building::RESIDENTIAL) {
      return std::nullopt;
    }
    // The population is widened to 64 bits before the multiplication, so times 100 cannot
    // overflow; 2 people of 3 give 200 / 3 = 66.
    const Building& home = *city.get_at(at);
    // A home's maximum is never 0: it holds its kind's number without any neighbour.
    return std::int64_t{home.get_population()} * 100 / home.get_max_population();
  });
}

MapOverlay::Figures MapOverlay::earnings(const City& city, const CityArea& area) {
  return read_area(city, area, [&](const Coordinates& at) -> std::optional<std::int64_t> {
    const BuildingKind* kind = city.get_kind_at(at);
    if (kind == nullptr || kind->category != Building::REVENUE) {
      return std::nullopt;
    }
    return city.get_at(at)->get_revenue();
  });
}
