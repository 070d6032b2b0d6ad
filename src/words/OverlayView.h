#pragma once

#include <string>
#include <vector>

#include "MapOverlay.h"

// An overlay of the map in characters that read without colour: a character for each cell the
// overlay speaks of, and a legend that names the overlay and its scale. Colour may help, but the
// characters and the legend say it all.
class OverlayView {
 public:
  using Overlay = MapOverlay::Overlay;
  using Layer = MapOverlay::Layer;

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
