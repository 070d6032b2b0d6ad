#pragma once

#include <utility>
#include <vector>

#include "Building.h"
#include "City.h"

// The cells (x, y) of the buildings a building holds as neighbours, sorted: slot order and free
// slots aside, which neighbours it sees. Two cities linked alike give the same cells.
std::vector<std::pair<int, int>> neighbor_cells(const City& city, const Building& building);
