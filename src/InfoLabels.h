#pragma once

#include <string>

// The fixed words of the buildings' information texts. A name is the kind, then HEADER for the
// first line, or the line number after the header and the piece within that line.

inline const std::string APARTMENT_HEADER = "Apartment";
inline const std::string APARTMENT_1_1 = "Population: ";
inline const std::string APARTMENT_2_1 = "Max Population: ";
inline const std::string APARTMENT_3_1 = "250 * (1 + Neighboring Residential Buildings)";
inline const std::string APARTMENT_4_1 = "Contribution to Population Growth Rate: ";
inline const std::string APARTMENT_5_1 = "-population";
inline const std::string APARTMENT_6_1 = "Population Growth: ";
inline const std::string APARTMENT_6_2 = " (Limited by Quota: ";
inline const std::string APARTMENT_6_3 = ")";
inline const std::string APARTMENT_7_1 =
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";

inline const std::string HOUSE_HEADER = "House";
inline const std::string HOUSE_1_1 = "Population: ";
inline const std::string HOUSE_2_1 = "Max Population: ";
inline const std::string HOUSE_3_1 = "50 * (1 + Neighboring Residential Buildings)";
inline const std::string HOUSE_4_1 = "Contribution to Population Growth Rate: ";
inline const std::string HOUSE_5_1 = "-population";
inline const std::string HOUSE_6_1 = "Population Growth: ";
inline const std::string HOUSE_6_2 = " (Limited by Quota: ";
inline const std::string HOUSE_6_3 = ")";
inline const std::string HOUSE_7_1 =
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";

inline const std::string CLINIC_HEADER = "Clinic";
inline const std::string CLINIC_1_1 = "Contribution to Population Growth Rate: ";
inline const std::string CLINIC_2_1 = "60 / (1 + Neighboring Health Buildings)";

inline const std::string HOSPITAL_HEADER = "Hospital";
inline const std::string HOSPITAL_1_1 = "Contribution to Population Growth Rate: ";
inline const std::string HOSPITAL_2_1 = "360 / (1 + Neighboring Health Buildings)";

inline const std::string GOLD_HEADER = "Gold Mine";
inline const std::string GOLD_1_1 = "Revenue: ";
inline const std::string GOLD_2_1 = "2 * (Total Population + Neighboring Population)";

inline const std::string SILVER_HEADER = "Silver Mine";
inline const std::string SILVER_1_1 = "Revenue: ";
inline const std::string SILVER_2_1 = "1 * (Total Population + Neighboring Population)";
