// The kinds of building as the game knows them: code, category, map letter, name and price. Each
// kind of the game's table is checked against a building of that kind as the city and the arena
// make it, and against what building one costs; the first six kinds' facts are written out here
// too; the README's and the manual
// page's lists of kinds, which the docs program writes, are checked against the game's table,
// and so are their lists of the full screen's command keys against the screen's table of keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Building.h"
#include "BuildingArena.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityView.h"
#include "KindFacts.h"
#include "ScreenKeys.h"
#include "SmallCity.h"

namespace {

struct KindRow {
  Building::Type type;
  Building::Category category;
  char map_letter;
  std::string_view name;
  int price;
};

void PrintTo(const KindRow& row, std::ostream* out) {
  *out << row.name;
}

class BuildingKindTest : public ::testing::TestWithParam<KindRow> {};

// Each kind's row as the game's table holds it: every test below runs for every kind.
std::vector<KindRow> every_kind() {
  std::vector<KindRow> rows;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    rows.push_back({kind.type, kind.category, kind.map_letter, kind.name, kind.price});
  }
  return rows;
}

TEST_P(BuildingKindTest, TableFindsTheKindByItsCode) {
  const KindRow& row = GetParam();
  const BuildingKind* kind = BuildingKind::find(row.type);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->type, row.type);
  EXPECT_EQ(&BuildingKind::ALL[static_cast<std::size_t>(row.type - 1)], kind);
  EXPECT_EQ(KindFacts::of(row.type).type, row.type);
  EXPECT_EQ(KindFacts::of(row.type).name, kind->name);
}

TEST_P(BuildingKindTest, BuildingMadeByTheCityIsOfTheKind) {
  const KindRow& row = GetParam();
  // Room for exactly one at the price, and a cell away from the edge.
  const std::unique_ptr<City> city = SmallCity::make(5, {}, row.price);
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(city->can_construct(row.type));
  ASSERT_TRUE(city->construct_at(row.type, {2, 2}));
  const Building* building = city->get_at(2, 2);
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(building->get_type(), row.type);
  EXPECT_EQ(building->get_category(), row.category);
  EXPECT_EQ(building->get_cost(), row.price);
  EXPECT_EQ(building->get_population(), 0);
  // The price was charged in full, and nothing is left for another.
  EXPECT_EQ(city->get_budget(), 0);
  EXPECT_FALSE(city->can_construct(row.type));
}

// The arena finds a building from its cell alone, which holds only while every kind keeps its
// Building part at the start of the object.
TEST_P(BuildingKindTest, ArenaFindsTheBuildingItMade) {
  const KindRow& row = GetParam();
  const City city(2);
  BuildingArena arena(4);
  Building& made = arena.make(3, *BuildingKind::find(row.type), city, 7);
  EXPECT_EQ(arena.at(3), &made);
  EXPECT_EQ(arena.kind_at(3), BuildingKind::find(row.type));
  EXPECT_EQ(arena.at(2), nullptr);
  EXPECT_EQ(made.get_type(), row.type);
  EXPECT_EQ(made.get_population(), row.category == Building::RESIDENTIAL ? 7 : 0);
  arena.destroy(3);
  EXPECT_EQ(arena.at(3), nullptr);
  EXPECT_EQ(arena.kind_at(3), nullptr);
}

TEST_P(BuildingKindTest, BudgetMustReachThePrice) {
  const KindRow& row = GetParam();
  for (const auto& [budget, affordable] :
       {std::pair{row.price, true}, std::pair{row.price - 1, false}, std::pair{-50, false}}) {
    SCOPED_TRACE(budget);
    const std::unique_ptr<City> city = SmallCity::make(12, {}, budget);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->can_construct(row.type), affordable);
    // On an empty cell inside the grid the located checks give the same answer.
    EXPECT_EQ(city->can_construct(row.type, City::Coordinates{6, 6}), affordable);
    EXPECT_EQ(city->can_construct(row.type, 6, 6), affordable);
    EXPECT_EQ(city->construct_at(row.type, {6, 6}), affordable);
    EXPECT_EQ(city->get_budget(), affordable ? budget - row.price : budget);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BuildingKindTest, ::testing::ValuesIn(every_kind()),
                         [](const ::testing::TestParamInfo<KindRow>& info) {
                           std::string name(info.param.name);
                           std::erase(name, ' ');
                           return name;
                         });

// The first six kinds' facts, written out here apart from the game's table: saved cities and the
// players' habits know them, so they stay as they are. A new kind's facts are its row alone.
TEST(BuildingKindRowsTest, FirstKindsKeepTheirFacts) {
  const KindRow first_kinds[] = {
      {Building::CLINIC, Building::HEALTH, 'C', "Clinic", 50},
      {Building::HOSPITAL, Building::HEALTH, 'H', "Hospital", 500},
      {Building::SILVER_MINE, Building::REVENUE, 'S', "Silver Mine", 50},
      {Building::GOLD_MINE, Building::REVENUE, 'G', "Gold Mine", 400},
      {Building::HOUSE, Building::RESIDENTIAL, 'E', "House", 50},
      {Building::APARTMENT, Building::RESIDENTIAL, 'A', "Apartment", 300},
  };
  for (const KindRow& row : first_kinds) {
    const BuildingKind* kind = BuildingKind::find(row.type);
    ASSERT_NE(kind, nullptr) << row.name;
    EXPECT_EQ(kind->type, row.type);
    EXPECT_EQ(kind->category, row.category) << row.name;
    EXPECT_EQ(kind->map_letter, row.map_letter) << row.name;
    EXPECT_EQ(kind->name, row.name);
    EXPECT_EQ(kind->price, row.price) << row.name;
  }
}

TEST(BuildingKindCodeTest, CodesThatNameNoKindFindNone) {
  const int past_last = static_cast<int>(Building::TYPE_COUNT) + 1;
  for (int code : {0, -1, past_last, 100}) {
    EXPECT_EQ(BuildingKind::find(code), nullptr) << code;
  }
  const City city(10);
  for (int code : {0, past_last}) {
    EXPECT_FALSE(city.can_construct(static_cast<Building::Type>(code))) << code;
    EXPECT_FALSE(city.can_construct(static_cast<Building::Type>(code), 1, 1)) << code;
  }
}

// The README's and the manual page's lists are written from the tables by doc/city_docs.cpp;
// these tests hold what it wrote to the table, in the words the pages use.

// A page of the docs as a reader sees it: without the comments that mark its written lists
// (HTML comments in Markdown, lines of `.\"` in roff).
std::string source_file(const std::string& name) {
  std::ifstream file(std::string(CITY_SOURCE_DIR) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return std::regex_replace(std::regex_replace(text.str(), std::regex(R"(<!--[^\n]*?-->)"), ""),
                            std::regex(R"(\n\.\\"[^\n]*)"), "");
}

// The text with each line end, and the indent after it, as one space, for phrases that a line
// may break (a list's item goes on indented).
std::string on_one_line(const std::string& text) {
  return std::regex_replace(text, std::regex("\n *"), " ");
}

char lower(char letter) {
  return static_cast<char>(letter - 'A' + 'a');
}

// The pieces one after another. Appended piece by piece: g++ 12 at -O2 wrongly warns about the
// overflow of a chain of `+` that begins with a literal.
std::string concatenated(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) {
    text += piece;
  }
  return text;
}

// "Clinic, Hospital, ... House or Apartment", or with `pieces` other than names.
template <typename Piece>
std::string listed(Piece piece, std::string_view comma, std::string_view last_comma) {
  std::string list;
  for (std::size_t row = 0; row < BuildingKind::ALL.size(); ++row) {
    if (row > 0) {
      list += row + 1 == BuildingKind::ALL.size() ? last_comma : comma;
    }
    list += piece(BuildingKind::ALL[row]);
  }
  return list;
}

std::string name_of(const BuildingKind& kind) {
  return std::string(kind.name);
}

TEST(KindDocsTest, ReadmeListsEveryKindAsTheTableHasIt) {
  const std::string readme = source_file("README.md");
  ASSERT_FALSE(readme.empty()) << "README.md not found in " << CITY_SOURCE_DIR;

  // The list of kinds: an item per kind, its name in bold, then its letter and price, in the
  // order of the codes, and no other item of the kind.
  const std::regex item(R"re(\n- \*\*([^*\n]+)\*\* \((.), \$(-?\d+)\): )re");
  std::vector<std::string> found;
  for (auto match = std::sregex_iterator(readme.begin(), readme.end(), item);
       match != std::sregex_iterator(); ++match) {
    found.push_back((*match)[1].str() + " (" + (*match)[2].str() + "), " + (*match)[3].str());
  }
  std::vector<std::string> expected;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    expected.push_back(std::string(kind.name) + " (" + kind.map_letter + "), " +
                       std::to_string(kind.price));
  }
  EXPECT_EQ(found, expected);

  // The construction menu of the example, as the game prints it, and nothing more.
  const std::string menu = listed(CityView::building_menu_label, "\n", "\n") + "\n";
  const std::size_t at = readme.find("\n" + menu);
  ASSERT_NE(at, std::string::npos) << menu;
  EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(readme[at + 1 + menu.size()])));

  // The codes in the save file, the full screen's keys and what they build.
  const std::string text = on_one_line(readme);
  const BuildingKind& first = BuildingKind::ALL.front();
  const BuildingKind& last = BuildingKind::ALL.back();
  EXPECT_NE(text.find(std::to_string(first.type) + " " + std::string(first.name) + " to " +
                      std::to_string(last.type) + " " + std::string(last.name) + ")"),
            std::string::npos);
  // Appended piece by piece: g++ 12 at -O2 wrongly warns about the overflow of a chain of `+`.
  const auto key = [](const BuildingKind& kind) {
    std::string quoted(1, '`');
    quoted += lower(kind.map_letter);
    quoted += '`';
    return quoted;
  };
  EXPECT_NE(text.find("- " + listed(key, " ", " ") + ": build a " + listed(name_of, ", ", " or ") +
                      " at the cursor"),
            std::string::npos);
}

TEST(KindDocsTest, ManualPageListsEveryKindAsTheTableHasIt) {
  const std::string page = source_file("doc/city.6.in");
  ASSERT_FALSE(page.empty()) << "doc/city.6.in not found in " << CITY_SOURCE_DIR;

  // A paragraph per kind: its name in bold, then its letter and price.
  const std::regex entry(R"re(\n\.BR (?:"([^"\n]+)"|(\S+)) " \((.)\), (-?\d+)")re");
  std::vector<std::string> found;
  for (auto match = std::sregex_iterator(page.begin(), page.end(), entry);
       match != std::sregex_iterator(); ++match) {
    const std::string name = (*match)[1].matched ? (*match)[1].str() : (*match)[2].str();
    found.push_back(name + " (" + (*match)[3].str() + "), " + (*match)[4].str());
  }
  std::vector<std::string> expected;
  for (const BuildingKind& kind : BuildingKind::ALL) {
    expected.push_back(std::string(kind.name) + " (" + kind.map_letter + "), " +
                       std::to_string(kind.price));
  }
  EXPECT_EQ(found, expected);

  const std::string text = on_one_line(page);
  const auto code = [](const BuildingKind& kind) {
    return std::to_string(kind.type) + " " + std::string(kind.name);
  };
  EXPECT_NE(text.find(concatenated({"(", listed(code, ", ", ", "), ")"})), std::string::npos);
  const auto key = [](const BuildingKind& kind) { return std::string(1, lower(kind.map_letter)); };
  EXPECT_NE(text.find(concatenated({".BR ", listed(key, " \", \" ", " \", \" "), " "})),
            std::string::npos);
  EXPECT_NE(text.find(concatenated({"build a ", listed(name_of, ", ", " or "), " at the cursor"})),
            std::string::npos);
}

// The screen's command keys, sorted: what each list of them in the docs must hold, no more.
std::string command_keys() {
  std::string keys;
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    keys += command.key;
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Each submatch 1 of `pattern` in `text`, sorted.
std::string found_keys(const std::string& text, const std::regex& pattern) {
  std::string keys;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
       match != std::sregex_iterator(); ++match) {
    keys += (*match)[1].str();
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(CommandKeyDocsTest, ReadmeListsEveryCommandKey) {
  const std::string readme = source_file("README.md");
  const std::size_t list = readme.find("\n- arrow keys: ");
  ASSERT_NE(list, std::string::npos) << "no list of the full screen's keys in README.md";
  const std::string keys = readme.substr(list, readme.find("\n\n", list) - list);
  // An item that a key starts: "- `d`: demolish ...", or "- `?` or F1: ...".
  EXPECT_EQ(found_keys(keys, std::regex(R"re(\n- `(.)`(?: or F1)?: )re")), command_keys());
}

TEST(CommandKeyDocsTest, ManualPageListsEveryCommandKey) {
  const std::string page = source_file("doc/city.6.in");
  const std::size_t section = page.find(".SH \"FULL SCREEN\"");
  ASSERT_NE(section, std::string::npos) << "no FULL SCREEN section in doc/city.6.in";
  const std::string keys = page.substr(section, page.find("\n.SH ", section + 1) - section);
  // A paragraph that a key starts: ".TP", then ".B d", or ".BR ? " or F1"".
  EXPECT_EQ(found_keys(keys, std::regex(R"re(\n\.TP\n\.BR? (\S)(?:\n| " or F1"))re")),
            command_keys());
}

// A kind's letter builds in either case, so no command may take it in either case.
TEST(CommandKeyDocsTest, NoKindTakesACommandKey) {
  for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command.key)));
    EXPECT_FALSE(KindFacts::is_kind_key(command.key)) << command.key;
    EXPECT_FALSE(KindFacts::is_kind_key(upper)) << upper;
  }
}

TEST(KindFactsTest, KeysAreTheMapLettersInEitherCase) {
  for (const BuildingKind& kind : BuildingKind::ALL) {
    EXPECT_TRUE(KindFacts::is_kind_key(kind.map_letter)) << kind.name;
    EXPECT_TRUE(KindFacts::is_kind_key(lower(kind.map_letter))) << kind.name;
  }
  for (char key : {'d', 'n', 'q', '?', ' ', '1', '\0'}) {
    EXPECT_FALSE(KindFacts::is_kind_key(key)) << key;
  }
}

}  // namespace
