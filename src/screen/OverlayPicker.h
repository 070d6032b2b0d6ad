#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "CityArea.h"
#include "CitySession.h"
#include "MapOverlay.h"
#include "OverlayView.h"

// The overlay shown on the map, if any, and its figures for the part of the map in view: worked
// out again only when the overlay, the view or the city changed, so that a key that does
// neither costs nothing, and one that does costs what the view holds.
class OverlayPicker {
 public:
  // The next overlay of the list (MapOverlay::overlay), and after the last, the map alone.
  void next();
  void off() { index.reset(); }
  bool is_on() const { return index.has_value(); }
  // Only while one is on.
  MapOverlay::Overlay overlay() const { return MapOverlay::overlay(*index); }

  // The figures brought up to date with the city and the view; on a lack of memory, none until
  // the next key.
  void refresh(CitySession& session, const CityArea& view);
  // The figures of the overlay on, for the city and the view as they were last refreshed, and
  // how the map shows them (OverlayView); null while none is on or none could be worked out.
  const MapOverlay::Figures* figures() const { return is_on() && known ? &shown : nullptr; }
  const OverlayView::Shown* view() const { return is_on() && known ? &drawn : nullptr; }

 private:
  std::optional<std::size_t> index;
  // What the figures were worked out for.
  struct Basis {
    std::size_t index;
    std::uint64_t changes;
    CityArea view;
    bool operator==(const Basis& other) const {
      return index == other.index && changes == other.changes &&
             view.origin.x == other.view.origin.x && view.origin.y == other.view.origin.y &&
             view.columns == other.view.columns && view.rows == other.view.rows;
    }
  };
  std::optional<Basis> basis;
  bool known = false;
  MapOverlay::Figures shown;
  OverlayView::Shown drawn;
};
