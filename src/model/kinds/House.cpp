/*
 * Instantiates the HOUSE home and its make function, for other units to link to.
 */
#include "House.h"

#include "BuildingKind.h"

template class Residential::Kind<Building::HOUSE>;
template Building& BuildingKind::make<House>(void*, Building::Place, int);
