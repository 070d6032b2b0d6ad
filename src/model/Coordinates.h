#pragma once

#include <ostream>

// A cell of the city, its column x and its row y, and how a message writes one.
//
// A unit of its own, so that a unit that only passes positions around need not see the whole
// city. Each is counted from 0.
struct Coordinates {
  int x;
  int y;
};

// Writes "(x,y)", with no spaces: "Cannot construct at (3,7)".
std::ostream& operator<<(std::ostream& out, const Coordinates& at);
