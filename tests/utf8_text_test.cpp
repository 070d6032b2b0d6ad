// The game's one reader of UTF-8 and its one measure of width: what each kind of byte sequence
// reads as, the same whether read whole or a byte at a time (as the key decoder reads it), and
// the columns, the beginnings and the ends of any text, in a UTF-8 locale and in the C locale.

#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "Utf8Locale.h"

namespace {

struct Read {
  std::size_t length;
  char32_t code;
  bool valid;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  return out << "{" << read.length << ", U+" << std::hex << static_cast<unsigned>(read.code)
             << std::dec << (read.valid ? "" : ", invalid") << "}";
}

// The units of the text as decode reads them.
std::vector<Read> decoded(const std::string& text) {
  std::vector<Read> units;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Text::Unit unit = Utf8Text::decode(text, at);
    units.push_back({unit.length, unit.code, unit.valid});
    at += unit.length;
  }
  return units;
}

// The units of the text as a reader of one byte at a time finds them, with sequence_length and
// continues alone: a character whole, or its lead byte left out alone, the byte that cut it read
// afresh.
std::vector<Read> streamed(const std::string& text) {
  std::vector<Read> units;
  std::string begun;
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!begun.empty() && !Utf8Text::continues(begun, byte)) {
      units.push_back({1, static_cast<unsigned char>(begun[0]), false});
      at -= begun.size();
      begun.clear();
      continue;
    }
    if (begun.empty()) {
      length = Utf8Text::sequence_length(byte);
      if (length == 0) {
        units.push_back({1, byte, false});
        continue;
      }
    }
    begun += static_cast<char>(byte);
    if (begun.size() == length) {
      units.push_back({length, Utf8Text::decode(begun, 0).code, true});
      begun.clear();
    }
  }
  if (!begun.empty()) {
    // Cut short by the end: each byte alone.
    for (std::size_t at = text.size() - begun.size(); at < text.size(); ++at) {
      const Utf8Text::Unit unit = Utf8Text::decode(text, at);
      units.push_back({unit.length, unit.code, unit.valid});
    }
  }
  return units;
}

TEST(Utf8TextTest, ReadsCharactersAndLeavesOutWhatIsNoText) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Read> units;
  };
  const std::vector<Case> cases{
      {"ASCII", "a\x01", {{1, 'a', true}, {1, 1, true}}},
      {"two bytes", "\xc3\xa9", {{2, 0xe9, true}}},
      {"three bytes", "\xe6\xbc\xa2", {{3, 0x6f22, true}}},
      {"four bytes", "\xf0\x9f\x98\x80", {{4, 0x1f600, true}}},
      {"a C1 control is a character", "\xc2\x85", {{2, 0x85, true}}},
      {"a stray continuation byte", "\xa9z", {{1, 0xa9, false}, {1, 'z', true}}},
      {"a lead byte cut by ASCII",
       "\xe6\xbcz",
       {{1, 0xe6, false}, {1, 0xbc, false}, {1, 'z', true}}},
      {"a lead byte cut by the end",
       "\xf0\x9f\x98",
       {{1, 0xf0, false}, {1, 0x9f, false}, {1, 0x98, false}}},
      {"an overlong form of two bytes", "\xc0\xaf", {{1, 0xc0, false}, {1, 0xaf, false}}},
      {"an overlong form of three",
       "\xe0\x80\xaf",
       {{1, 0xe0, false}, {1, 0x80, false}, {1, 0xaf, false}}},
      {"a surrogate", "\xed\xa0\x80", {{1, 0xed, false}, {1, 0xa0, false}, {1, 0x80, false}}},
      {"past U+10FFFF",
       "\xf4\x90\x80\x80",
       {{1, 0xf4, false}, {1, 0x90, false}, {1, 0x80, false}, {1, 0x80, false}}},
      {"a byte that begins nothing", "\xff\xf5", {{1, 0xff, false}, {1, 0xf5, false}}},
      {"the last code point", "\xf4\x8f\xbf\xbf", {{4, 0x10ffff, true}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decoded(c.bytes), c.units) << c.what;
    EXPECT_EQ(streamed(c.bytes), c.units) << c.what << ", a byte at a time";
  }
}

// Whole or a byte at a time, every text of four bytes drawn from the bytes where the
// rules change reads the same.
TEST(Utf8TextTest, ReadsTheSameWholeAndAByteAtATime) {
  const std::vector<char> bytes{'\x00', '\x41', '\x7f', '\x80', '\x8f', '\x90', '\x9f',
                                '\xa0', '\xbf', '\xc0', '\xc1', '\xc2', '\xdf', '\xe0',
                                '\xed', '\xee', '\xef', '\xf0', '\xf4', '\xf5', '\xff'};
  for (const char a : bytes) {
    for (const char b : bytes) {
      for (const char c : bytes) {
        for (const char d : bytes) {
          const std::string text{a, b, c, d};
          ASSERT_EQ(streamed(text), decoded(text)) << testing::PrintToString(text);
        }
      }
    }
  }
}

TEST(Utf8TextTest, KnowsTheControls) {
  for (const std::string& control : {std::string("\x01"), std::string("\x1b"), std::string("\x7f"),
                                     std::string("\xc2\x80"), std::string("\xc2\x9f")}) {
    EXPECT_TRUE(Utf8Text::is_control(Utf8Text::decode(control, 0)))
        << testing::PrintToString(control);
  }
  for (const std::string& text :
       {std::string(" "), std::string("~"), std::string("\xc2\xa0"), std::string("\xff")}) {
    EXPECT_FALSE(Utf8Text::is_control(Utf8Text::decode(text, 0))) << testing::PrintToString(text);
  }
}

// A, a CJK of two columns, e with an accent, z: five columns.
const std::string MIXED =
    "a\xe6\xbc\xa2"
    "e\xcc\x81"
    "z";

TEST(Utf8TextTest, MeasuresAndCutsByColumnsInAUtf8Locale) {
  const Utf8Locale locale;
  if (!locale.found()) {
    GTEST_SKIP() << "no UTF-8 locale on this machine: display widths cannot be checked";
  }
  struct Width {
    std::string text;
    int columns;
  };
  for (const Width& width : {Width{MIXED, 5}, Width{"", 0}, Width{"\xe2\x80\x8b\xcc\x81", 0},
                             Width{"\xf0\x9f\x98\x80!", 3},
                             Width{"a\xff"
                                   "b",
                                   3},
                             Width{"\x1b[A", 3}, Width{"\xc2\x85", 1}}) {
    EXPECT_EQ(Utf8Text::columns_of(width.text), width.columns) << width.text;
  }
  struct Cut {
    int width;
    std::string head;
    std::string tail;
  };
  for (const Cut& cut : {Cut{0, "", ""}, Cut{1, "a", "z"}, Cut{2, "a", "e\xcc\x81z"},
                         Cut{3, "a\xe6\xbc\xa2", "e\xcc\x81z"},
                         Cut{4,
                             "a\xe6\xbc\xa2"
                             "e\xcc\x81",
                             "\xe6\xbc\xa2"
                             "e\xcc\x81z"},
                         Cut{9, MIXED, MIXED}}) {
    EXPECT_EQ(Utf8Text::head(MIXED, cut.width), cut.head) << cut.width;
    EXPECT_EQ(Utf8Text::tail(MIXED, cut.width), cut.tail) << cut.width;
  }
  // A character is its letter and the marks after it; marks at the start are one of their own.
  EXPECT_EQ(Utf8Text::character_end(MIXED, 1), 4u);
  EXPECT_EQ(Utf8Text::character_end(MIXED, 4), 7u);
  EXPECT_EQ(Utf8Text::character_end("\xcc\x81\xcc\x81x", 0), 4u);
}

// In an 8-bit locale the terminal shows each character in one column, whatever it is: the
// screens of the C locale measure what they always did.
TEST(Utf8TextTest, EveryCharacterIsAColumnInTheCLocale) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(Utf8Text::columns_of(MIXED), 5) << "a, the CJK, e, the accent, z";
  EXPECT_EQ(Utf8Text::head(MIXED, 3),
            "a\xe6\xbc\xa2"
            "e");
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
