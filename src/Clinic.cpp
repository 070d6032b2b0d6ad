/*
 * Emits the code of the health building template's clinic variant here.
 */
#include "Clinic.h"

template class Health::Kind<Building::CLINIC>;
