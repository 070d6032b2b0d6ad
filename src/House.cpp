/*
 * Explicitly instantiates a class template for houses, emitting its members here.
 */
#include "House.h"

template class Residential::Kind<Building::HOUSE>;
