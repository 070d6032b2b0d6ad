/*
 * Instantiates the SILVER_MINE mine and its make function, for other units to link to.
 */
#include "SilverMine.h"

#include "BuildingKind.h"

template class Revenue::Kind<Building::SILVER_MINE>;
template Building& BuildingKind::make<SilverMine>(void*, Building::Place, int);
