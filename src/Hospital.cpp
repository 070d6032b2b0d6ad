/*
 * Explicitly instantiates a class template for hospitals, emitting its members here.
 */
#include "Hospital.h"

template class Health::Kind<Building::HOSPITAL>;
