#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Building.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityArea.h"
#include "CityTally.h"
#include "MapOverlay.h"

// An overlay of the map in characters that read without colour: a character for each cell the
// overlay speaks of, and a legend that names the overlay and its scale. Colour may help, but the
// characters and the legend say it all.
class OverlayView {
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

  // The overlay's figures for the cells of the area inside the city; `tally` is the city's as
  // it stands. The city is tried on and left as it was.
  static MapOverlay::Figures figures(const Overlay& overlay, City& city, const CityTally& tally,
                                     const CityArea& area);

  // Characters on a scale of the figures in view: 1 to 9 up to the largest, '.' for none and
  // '-' for a loss; a home's tenths from 0 to 9, and '*' once it is full.
  static constexpr char NONE = '.';
  static constexpr char LOSS = '-';
  static constexpr char FULL = '*';
  struct Shown {
    // A character for each cell of the figures' area, row by row; '\0' where the map shows its
    // own letter.
    std::vector<char> cells;
    // The legend, in forms from the longest down.
    std::vector<std::string> legends;
  };
  static Shown show(const Overlay& overlay, const MapOverlay::Figures& figures);
};
