#pragma once

#include <string_view>

// The fixed words of the buildings' information texts. A name is the kind, then HEADER for the
// first line, or the line number after the header and the piece within that line.
//
// A kind's row of KindFacts shows these words; a kind may as well give its words in its row.
//
// Some texts quote a number of a rule. Each rule's numbers are stated once, in its kind's row of
// KindFacts, and the rows are checked at compile time against the texts that quote them (see
// quotes_first and quotes_last below), so that a rule and its text cannot drift apart.

inline constexpr std::string_view APARTMENT_HEADER = "Apartment";
inline constexpr std::string_view APARTMENT_1_1 = "Population: ";
inline constexpr std::string_view APARTMENT_2_1 = "Max Population: ";
inline constexpr std::string_view APARTMENT_3_1 = "250 * (1 + Neighboring Residential Buildings)";
inline constexpr std::string_view APARTMENT_4_1 = "Contribution to Population Growth Rate: ";
inline constexpr std::string_view APARTMENT_5_1 = "-population";
inline constexpr std::string_view APARTMENT_6_1 = "Population Growth: ";
inline constexpr std::string_view APARTMENT_6_2 = " (Limited by Quota: ";
inline constexpr std::string_view APARTMENT_6_3 = ")";
inline constexpr std::string_view APARTMENT_7_1 =
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";

inline constexpr std::string_view HOUSE_HEADER = "House";
inline constexpr std::string_view HOUSE_1_1 = "Population: ";
inline constexpr std::string_view HOUSE_2_1 = "Max Population: ";
inline constexpr std::string_view HOUSE_3_1 = "50 * (1 + Neighboring Residential Buildings)";
inline constexpr std::string_view HOUSE_4_1 = "Contribution to Population Growth Rate: ";
inline constexpr std::string_view HOUSE_5_1 = "-population";
inline constexpr std::string_view HOUSE_6_1 = "Population Growth: ";
inline constexpr std::string_view HOUSE_6_2 = " (Limited by Quota: ";
inline constexpr std::string_view HOUSE_6_3 = ")";
inline constexpr std::string_view HOUSE_7_1 =
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";

inline constexpr std::string_view CLINIC_HEADER = "Clinic";
inline constexpr std::string_view CLINIC_1_1 = "Contribution to Population Growth Rate: ";
inline constexpr std::string_view CLINIC_2_1 = "60 / (1 + Neighboring Health Buildings)";

inline constexpr std::string_view HOSPITAL_HEADER = "Hospital";
inline constexpr std::string_view HOSPITAL_1_1 = "Contribution to Population Growth Rate: ";
inline constexpr std::string_view HOSPITAL_2_1 = "360 / (1 + Neighboring Health Buildings)";

inline constexpr std::string_view GOLD_HEADER = "Gold Mine";
inline constexpr std::string_view GOLD_1_1 = "Revenue: ";
inline constexpr std::string_view GOLD_2_1 = "2 * (Total Population + Neighboring Population)";

inline constexpr std::string_view SILVER_HEADER = "Silver Mine";
inline constexpr std::string_view SILVER_1_1 = "Revenue: ";
inline constexpr std::string_view SILVER_2_1 = "1 * (Total Population + Neighboring Population)";

// Whether the text begins with the number, written in decimal and followed by a non-digit.
constexpr bool quotes_first(std::string_view text, int number) {
  long long value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  return digits > 0 && value == number;
}

// Whether the text ends with the number, written in decimal after a non-digit.
constexpr bool quotes_last(std::string_view text, int number) {
  std::size_t start = text.size();
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') {
    --start;
  }
  return start < text.size() && quotes_first(text.substr(start), number);
}
