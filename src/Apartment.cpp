/*
 * Instantiates the residential Kind template for apartments.
 */
#include "Apartment.h"

// The program may define this instantiation only once.
template class Residential::Kind<Building::APARTMENT>;
