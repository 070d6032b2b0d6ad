#include "BuildingKind.h"

#include "KindRows.h"

// Each kind's class, from its row: its own unit (kinds/CLASS.cpp) compiles its maker, so that
// the table needs none of their headers.
#define CITY_KIND_MAKER(NAME, CLASS, ...) \
  class CLASS;                            \
  extern template Building& BuildingKind::make<CLASS>(void*, Building::Place, int);
CITY_KINDS(CITY_KIND_MAKER)
#undef CITY_KIND_MAKER

// The table from the rows, in the order of their codes: each row with its class's maker.
constexpr std::array<BuildingKind, Building::TYPE_COUNT> BuildingKind::ALL{{
#define CITY_KIND_ROW(NAME, CLASS, ...) \
  BuildingKind{KindFacts::of(Building::NAME), &BuildingKind::make<CLASS>},
    CITY_KINDS(CITY_KIND_ROW)
#undef CITY_KIND_ROW
}};
