/*
 * Instantiates the GOLD_MINE mine and its make function, for other units to link to.
 */
#include "GoldMine.h"

#include "BuildingKind.h"

template class Revenue::Kind<Building::GOLD_MINE>;
template Building& BuildingKind::make<GoldMine>(void*, Building::Place, int);
