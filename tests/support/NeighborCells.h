#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Building.h"
#include "City.h"

// The cells (x, y) of the buildings a building holds as neighbours, sorted: slot order and free
// slots aside, which neighbours it sees. Two cities linked alike give the same cells.
std::vector<std::pair<int, int>> neighbor_cells(const City& city, const Building& building);

// Whether every building holds each building of the cells next to it in exactly one slot and
// nothing else, so that every link also runs the other way: empty when it does, otherwise what
// the first building found amiss holds.
std::string link_faults(const City& city);
