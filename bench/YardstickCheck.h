#pragma once

#include <string>

#include "City.h"
#include "FlatCity.h"

// The yardstick against the game, both loaded from the same saved city: each plays `turns` turns,
// then their seven status figures must agree. Empty when they do, else which figures differ. A
// yardstick that did less than the game would flatter it; one that does not know a kind refuses
// the city before this.
std::string yardstick_differs(City& game, FlatCity& flat, int turns);
