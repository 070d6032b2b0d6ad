/*
 * Explicitly instantiates a class template for gold mines, emitting its members here.
 */
#include "GoldMine.h"

template class Revenue::Kind<Building::GOLD_MINE>;
