#pragma once

#include <string>
#include <string_view>

// The fixed words of the buildings' information texts. A name is the kind, then HEADER for the
// first line, or the line number after the header and the piece within that line.
//
// Some texts quote a number of a rule. Each rule's numbers are stated once, in its kind's row of
// KindFacts, and the rows are checked at compile time against the texts that quote them (see
// quotes_first and quotes_last below), so that a rule and its text cannot drift apart. These
// texts are also given as a compile-time *_TEXT, which the rows show.

inline const std::string APARTMENT_HEADER = "Apartment";
inline const std::string APARTMENT_1_1 = "Population: ";
inline const std::string APARTMENT_2_1 = "Max Population: ";
inline constexpr std::string_view APARTMENT_3_1_TEXT =
    "250 * (1 + Neighboring Residential Buildings)";
inline const std::string APARTMENT_3_1{APARTMENT_3_1_TEXT};
inline const std::string APARTMENT_4_1 = "Contribution to Population Growth Rate: ";
inline const std::string APARTMENT_5_1 = "-population";
inline const std::string APARTMENT_6_1 = "Population Growth: ";
inline const std::string APARTMENT_6_2 = " (Limited by Quota: ";
inline const std::string APARTMENT_6_3 = ")";
inline constexpr std::string_view APARTMENT_7_1_TEXT =
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";
inline const std::string APARTMENT_7_1{APARTMENT_7_1_TEXT};

inline const std::string HOUSE_HEADER = "House";
inline const std::string HOUSE_1_1 = "Population: ";
inline const std::string HOUSE_2_1 = "Max Population: ";
inline constexpr std::string_view HOUSE_3_1_TEXT = "50 * (1 + Neighboring Residential Buildings)";
inline const std::string HOUSE_3_1{HOUSE_3_1_TEXT};
inline const std::string HOUSE_4_1 = "Contribution to Population Growth Rate: ";
inline const std::string HOUSE_5_1 = "-population";
inline const std::string HOUSE_6_1 = "Population Growth: ";
inline const std::string HOUSE_6_2 = " (Limited by Quota: ";
inline const std::string HOUSE_6_3 = ")";
inline constexpr std::string_view HOUSE_7_1_TEXT =
    "(Population Growth Rate of the City * (Neighboring Health Buildings - Neighboring Gold "
    "Mines)) / 10";
inline const std::string HOUSE_7_1{HOUSE_7_1_TEXT};

inline const std::string CLINIC_HEADER = "Clinic";
inline const std::string CLINIC_1_1 = "Contribution to Population Growth Rate: ";
inline constexpr std::string_view CLINIC_2_1_TEXT = "60 / (1 + Neighboring Health Buildings)";
inline const std::string CLINIC_2_1{CLINIC_2_1_TEXT};

inline const std::string HOSPITAL_HEADER = "Hospital";
inline const std::string HOSPITAL_1_1 = "Contribution to Population Growth Rate: ";
inline constexpr std::string_view HOSPITAL_2_1_TEXT = "360 / (1 + Neighboring Health Buildings)";
inline const std::string HOSPITAL_2_1{HOSPITAL_2_1_TEXT};

inline const std::string GOLD_HEADER = "Gold Mine";
inline const std::string GOLD_1_1 = "Revenue: ";
inline constexpr std::string_view GOLD_2_1_TEXT = "2 * (Total Population + Neighboring Population)";
inline const std::string GOLD_2_1{GOLD_2_1_TEXT};

inline const std::string SILVER_HEADER = "Silver Mine";
inline const std::string SILVER_1_1 = "Revenue: ";
inline constexpr std::string_view SILVER_2_1_TEXT =
    "1 * (Total Population + Neighboring Population)";
inline const std::string SILVER_2_1{SILVER_2_1_TEXT};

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
