#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CityTally.h"

// What an overlay of the map shows, a figure a cell, for the part of the map in view only: so an
// overlay costs what the screen holds, however large the city.
class MapOverlay {
 public:
  // The overlays, in the order a key cycles through them: what a build of each kind would gain,
  // in the order of BuildingKind::ALL, so that a new kind has one too; how full each home is;
  // what each mine earns.
  enum class Layer { BUILD, HOMES, MINES };
  struct Overlay {
    Layer layer;
    const BuildingKind* kind;  // for BUILD
  };
  static constexpr std::size_t COUNT = Building::TYPE_COUNT + 2;
  static Overlay overlay(std::size_t index);

  // A figure for each cell of the area inside the city, row by row from its top left; nothing
  // for a cell the overlay says nothing of.
  struct Figures {
    CityArea area;
    std::vector<std::optional<std::int64_t>> cells;
    // Where the preview leaves a build's figure out (a large city whose outlook would take a
    // pass over every building): then no empty cell has one.
    bool left_out = false;

    const std::optional<std::int64_t>& at(const Coordinates& at) const {
      return cells[static_cast<std::size_t>(at.y - area.origin.y) *
                       static_cast<std::size_t>(area.columns) +
                   static_cast<std::size_t>(at.x - area.origin.x)];
    }
  };

  // The overlay's figures for the cells of the area inside the city; `tally` is the city's as
  // it stands. The city is tried on and left as it was.
  static Figures figures(const Overlay& overlay, City& city, const CityTally& tally,
                         const CityArea& area);
  // What a build of the kind would gain at each empty cell, as the preview counts it
  // (BuildGains); `tally` is the city's as it stands. The city is tried on and left as it was.
  static Figures build_gains(City& city, const CityTally& tally, const BuildingKind& kind,
                             const CityArea& area);
  // How full each home is: its population in hundredths of its maximum, truncated.
  static Figures fullness(const City& city, const CityArea& area);
  // What each mine earns at the next turn.
  static Figures earnings(const City& city, const CityArea& area);
};
