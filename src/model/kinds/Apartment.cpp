/*
 * Instantiates the APARTMENT home and its make function, for other units to link to.
 */
#include "Apartment.h"

#include "BuildingKind.h"

template class Residential::Kind<Building::APARTMENT>;
template Building& BuildingKind::make<Apartment>(void*, Building::Place, int);
