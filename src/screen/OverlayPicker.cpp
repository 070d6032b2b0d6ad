/*
 * Cycles through the overlays and caches the figures of the one chosen; after next(), refresh()
 * must run before figures() and view() match the new choice.
 */
#include "OverlayPicker.h"

#include <new>

void OverlayPicker::next() {
  if (!index) {
    index = 0;
  } else if (*index + 1 < MapOverlay::COUNT) {
    ++*index;
  } else {
    index.reset();
  }
}

void OverlayPicker::refresh(CitySession& session, const CityArea& view) {
  if (!index || !session.has_city()) {
    return;
  }
  const Basis wanted{*index, session.changes(), view};
  if (known && basis == wanted) {
    return;
  }
  // Cleared before the work, so that an allocation failing between the two assignments leaves both
  // accessors null, not new figures beside an old drawing.
  known = false;
  try {
    shown = session.overlay(overlay(), view);
    drawn = OverlayView::show(overlay(), shown);
    basis = wanted;
    known = true;
  } catch (const std::bad_alloc&) {
    // The map shows its letters alone until a key finds the memory.
  }
}
