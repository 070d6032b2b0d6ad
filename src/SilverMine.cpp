/*
 * Explicitly instantiates `Revenue::Kind` for silver mines, so its visible member definitions are
 * compiled here.
 */
#include "SilverMine.h"

template class Revenue::Kind<Building::SILVER_MINE>;
