/*
 * Writes a cell column first and returns the stream for chaining.
 */
#include "Coordinates.h"

std::ostream& operator<<(std::ostream& out, const Coordinates& at) {
  return out << '(' << at.x << ',' << at.y << ')';
}
