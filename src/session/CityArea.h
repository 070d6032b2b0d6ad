#pragma once

#include "City.h"
#include "Coordinates.h"

// A rectangle of the city's cells: the part of the map in view, or the whole city. The cells
// outside the city are not part of it, whatever its size.
struct CityArea {
  Coordinates origin{0, 0};
  int columns = 0;
  int rows = 0;

  static CityArea whole(const City& city) {
    return {{0, 0}, city.get_grid_size(), city.get_grid_size()};
  }
  // The part of this area that lies inside the city.
  CityArea inside(const City& city) const {
    const int size = city.get_grid_size();
    const int left = origin.x < 0 ? 0 : origin.x;
    const int top = origin.y < 0 ? 0 : origin.y;
    const int right = origin.x + columns > size ? size : origin.x + columns;
    const int bottom = origin.y + rows > size ? size : origin.y + rows;
    return {{left, top}, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
  }
  bool contains(const Coordinates& at) const {
    return at.x >= origin.x && at.x < origin.x + columns && at.y >= origin.y &&
           at.y < origin.y + rows;
  }
};
