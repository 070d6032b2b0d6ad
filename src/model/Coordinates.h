#pragma once

// A cell of the city: its column x and its row y, each counted from 0. A header of its own, so
// that a unit that only passes positions around need not see the whole city.
struct Coordinates {
  int x;
  int y;
};
