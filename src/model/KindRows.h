#pragma once

// Every kind of building, one row each in the order of their codes: the one place for every fact
// of a kind.
//
// A row is ROW(NAME, CLASS, CODE, facts...): the name of its code in Building::Type, its class
// (kinds/CLASS.h), its code, then the facts in the order of KindFacts' fields after the type
// (KindFacts.h): category, map letter, name, price, rule number, rule text, rule note and the words
// of its information texts, written here or named in InfoLabels.h. Building::Type, the count of
// kinds, KindFacts::ALL and the table of the kinds' classes (BuildingKind) are made from these
// rows, and KindFacts.h checks them at compile time. Only the units that expand the rows need what
// the facts name.
#define CITY_KINDS(ROW)                                                                          \
  ROW(CLINIC, Clinic, 1, Building::HEALTH, 'C', "Clinic", 50, 60, CLINIC_2_1, "",                \
      FigureLabels{CLINIC_HEADER, CLINIC_1_1})                                                   \
  ROW(HOSPITAL, Hospital, 2, Building::HEALTH, 'H', "Hospital", 500, 360, HOSPITAL_2_1, "",      \
      FigureLabels{HOSPITAL_HEADER, HOSPITAL_1_1})                                               \
  ROW(SILVER_MINE, SilverMine, 3, Building::REVENUE, 'S', "Silver Mine", 50, 1, SILVER_2_1, "",  \
      FigureLabels{SILVER_HEADER, SILVER_1_1})                                                   \
  ROW(GOLD_MINE, GoldMine, 4, Building::REVENUE, 'G', "Gold Mine", 400, 2, GOLD_2_1,             \
      "; holds back the homes beside it", FigureLabels{GOLD_HEADER, GOLD_1_1})                   \
  ROW(HOUSE, House, 5, Building::RESIDENTIAL, 'E', "House", 50, 50, HOUSE_3_1, "",               \
      HomeLabels{HOUSE_HEADER, HOUSE_1_1, HOUSE_2_1, HOUSE_4_1, HOUSE_5_1, HOUSE_6_1, HOUSE_6_2, \
                 HOUSE_6_3, HOUSE_7_1})                                                          \
  ROW(APARTMENT, Apartment, 6, Building::RESIDENTIAL, 'A', "Apartment", 300, 250, APARTMENT_3_1, \
      "",                                                                                        \
      HomeLabels{APARTMENT_HEADER, APARTMENT_1_1, APARTMENT_2_1, APARTMENT_4_1, APARTMENT_5_1,   \
                 APARTMENT_6_1, APARTMENT_6_2, APARTMENT_6_3, APARTMENT_7_1})                    \
  /* Every row ends with a backslash, so that the next one touches no other. */
