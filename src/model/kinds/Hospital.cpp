/*
 * Instantiates the HOSPITAL health building and its make function, for other units to link to.
 */
#include "Hospital.h"

#include "BuildingKind.h"

template class Health::Kind<Building::HOSPITAL>;
template Building& BuildingKind::make<Hospital>(void*, Building::Place, int);
