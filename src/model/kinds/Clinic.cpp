/*
 * Instantiates the CLINIC health building and its make function, for other units to link to.
 */
#include "Clinic.h"

#include "BuildingKind.h"

template class Health::Kind<Building::CLINIC>;
template Building& BuildingKind::make<Clinic>(void*, Building::Place, int);
