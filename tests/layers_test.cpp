// The sources keep their layers: tests/layers.txt places every unit of src/ in a layer, and the
// #include lines of src/ may only go down or sideways, never round in a circle but for the
// model's own (a building reading its city). The table also keeps system headers where they
// belong: curses to the terminal's units, file and process calls out of the model. The checks
// are tried on small made-up tables first, so that a check that finds nothing is known to be
// able to find something.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Edge = std::pair<std::string, std::string>;
// For each unit, the units its files include (its own header left out).
using Includes = std::map<std::string, std::set<std::string>>;

// A system header as the table names it: a name, or a folder of them ("sys/*").
struct HeaderRule {
  std::vector<std::string> headers;
  // `only`: the units that alone may include them; `never`: the layer that may not.
  std::vector<std::string> units;
  std::string layer;
};

struct LayerTable {
  std::vector<std::string> layers;
  std::map<std::string, std::size_t> layer_of;
  // Includes allowed to close a circle.
  std::set<Edge> circle_edges;
  std::vector<HeaderRule> only;
  std::vector<HeaderRule> never;
  // A unit and a header it may include, though `never` keeps that header out of its layer.
  std::set<Edge> exceptions;
  // Lines the table cannot read, and units placed twice.
  std::vector<std::string> errors;
};

std::string joined_by(const std::vector<std::string>& words, const std::string& separator) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : separator) + word;
  }
  return text;
}

LayerTable read_table(std::istream& text) {
  LayerTable table;
  std::string line;
  int number = 0;
  while (std::getline(text, line)) {
    ++number;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    if (!(words >> word)) {
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word == "layer") {
      std::string name;
      std::getline(words >> std::ws, name);
      table.layers.push_back(name.substr(0, name.find_last_not_of(" \t") + 1));
    } else if (word == "circle") {
      std::string from, arrow, to, rest;
      if (!(words >> from >> arrow >> to) || arrow != "->" || (words >> rest)) {
        table.errors.push_back(where + "not `circle UNIT -> UNIT`");
      } else {
        table.circle_edges.emplace(from, to);
      }
    } else if (word == "only" || word == "never") {
      // `only HEADER... in UNIT...`, `never HEADER... in LAYER`.
      const std::string kind = word;
      HeaderRule rule;
      std::vector<std::string> after_in;
      bool in_seen = false;
      while (words >> word) {
        if (word == "in" && !in_seen) {
          in_seen = true;
        } else {
          (in_seen ? after_in : rule.headers).push_back(word);
        }
      }
      if (rule.headers.empty() || after_in.empty()) {
        table.errors.push_back(where + "not `" + kind + " HEADER... in " +
                               (kind == "only" ? "UNIT...`" : "LAYER`"));
      } else if (kind == "only") {
        rule.units = after_in;
        table.only.push_back(rule);
      } else {
        rule.layer = joined_by(after_in, " ");
        table.never.push_back(rule);
      }
    } else if (word == "except") {
      std::string unit;
      std::string header;
      if (!(words >> unit >> header)) {
        table.errors.push_back(where + "not `except UNIT HEADER...`");
        continue;
      }
      do {
        table.exceptions.emplace(unit, header);
      } while (words >> header);
    } else if (table.layers.empty()) {
      table.errors.push_back(where + word + " comes before any layer");
    } else {
      do {
        if (!table.layer_of.emplace(word, table.layers.size() - 1).second) {
          table.errors.push_back(where + word + " is placed twice");
        }
      } while (words >> word);
    }
  }
  return table;
}

// The unit of a file or of an included name: its name without folder or extension.
std::string unit_of(const fs::path& file) {
  return file.stem().string();
}

Includes read_includes(const fs::path& folder) {
  static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  Includes includes;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".h" && file.extension() != ".cpp") {
      continue;
    }
    const std::string unit = unit_of(file);
    std::set<std::string>& used = includes[unit];
    std::ifstream source(file);
    std::string line;
    std::smatch match;
    while (std::getline(source, line)) {
      // The expression only on the lines that could match: most of a source names no include,
      // and a regular expression on every line of src/ is slow in the sanitized build.
      if (line.find("include") != std::string::npos &&
          std::regex_search(line, match, include_line) && unit_of(match[1].str()) != unit) {
        used.insert(unit_of(match[1].str()));
      }
    }
  }
  return includes;
}

std::vector<std::string> units_without_row(const LayerTable& table, const Includes& includes) {
  std::vector<std::string> found;
  for (const auto& [unit, used] : includes) {
    if (!table.layer_of.contains(unit)) {
      found.push_back(unit);
    }
  }
  return found;
}

// Rows that name no unit of src/: a unit removed or renamed.
std::vector<std::string> rows_without_unit(const LayerTable& table, const Includes& includes) {
  std::vector<std::string> found;
  for (const auto& [unit, layer] : table.layer_of) {
    if (!includes.contains(unit)) {
      found.push_back(unit);
    }
  }
  return found;
}

std::vector<std::string> upward_includes(const LayerTable& table, const Includes& includes) {
  std::vector<std::string> found;
  for (const auto& [unit, used] : includes) {
    const auto from = table.layer_of.find(unit);
    for (const std::string& other : used) {
      const auto to = table.layer_of.find(other);
      if (from != table.layer_of.end() && to != table.layer_of.end() && to->second > from->second) {
        found.push_back(unit + " (" + table.layers[from->second] + ") includes " + other + " (" +
                        table.layers[to->second] + ")");
      }
    }
  }
  return found;
}

// The groups of units that include one another, round in a circle, once the allowed edges are
// left out: the strongly connected components of more than one unit, each sorted.
std::vector<std::vector<std::string>> circles(const LayerTable& table, const Includes& includes) {
  std::map<std::string, int> index;
  std::map<std::string, int> lowest;
  std::vector<std::string> stack;
  std::set<std::string> on_stack;
  std::vector<std::vector<std::string>> found;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    index[unit] = lowest[unit] = next++;
    stack.push_back(unit);
    on_stack.insert(unit);
    const auto used = includes.find(unit);
    if (used != includes.end()) {
      for (const std::string& other : used->second) {
        if (table.circle_edges.contains({unit, other})) {
          continue;
        }
        if (!index.contains(other)) {
          visit(other);
          lowest[unit] = std::min(lowest[unit], lowest[other]);
        } else if (on_stack.contains(other)) {
          lowest[unit] = std::min(lowest[unit], index[other]);
        }
      }
    }
    if (lowest[unit] == index[unit]) {
      std::vector<std::string> group;
      std::string member;
      do {
        member = stack.back();
        stack.pop_back();
        on_stack.erase(member);
        group.push_back(member);
      } while (member != unit);
      if (group.size() > 1) {
        std::sort(group.begin(), group.end());
        found.push_back(group);
      }
    }
  };
  for (const auto& [unit, used] : includes) {
    if (!index.contains(unit)) {
      visit(unit);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// For each unit, the system headers its files include: `#include <sys/stat.h>` gives "sys/stat.h".
Includes read_system_includes(const fs::path& folder) {
  static const std::regex include_line(R"(^\s*#\s*include\s*<([^>]+)>)");
  Includes includes;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".h" && file.extension() != ".cpp") {
      continue;
    }
    std::set<std::string>& used = includes[unit_of(file)];
    std::ifstream source(file);
    std::string line;
    std::smatch match;
    while (std::getline(source, line)) {
      // The regular expression only where it may match: it is slow in a sanitized build.
      if (line.find("include") != std::string::npos &&
          std::regex_search(line, match, include_line)) {
        used.insert(match[1].str());
      }
    }
  }
  return includes;
}

// Whether the table's name for a header (a name, or a folder as "sys/*") stands for `header`.
bool names_header(const std::string& pattern, const std::string& header) {
  return pattern.ends_with("/*") ? header.starts_with(pattern.substr(0, pattern.size() - 1))
                                 : header == pattern;
}

bool any_names(const std::vector<std::string>& patterns, const std::string& header) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return names_header(pattern, header); });
}

// System headers where the table keeps them out: one that only some units may include, in
// another; one that a layer may not include, in a unit of it without an exception.
std::vector<std::string> misplaced_system_headers(const LayerTable& table, const Includes& system) {
  std::vector<std::string> found;
  for (const auto& [unit, headers] : system) {
    const auto layer = table.layer_of.find(unit);
    for (const std::string& header : headers) {
      for (const HeaderRule& rule : table.only) {
        if (any_names(rule.headers, header) &&
            std::find(rule.units.begin(), rule.units.end(), unit) == rule.units.end()) {
          found.push_back(unit + " includes <" + header + ">, which only " +
                          joined_by(rule.units, ", ") + " may");
        }
      }
      for (const HeaderRule& rule : table.never) {
        if (layer != table.layer_of.end() && table.layers[layer->second] == rule.layer &&
            any_names(rule.headers, header) && !table.exceptions.contains({unit, header})) {
          found.push_back(unit + " (" + rule.layer + ") includes <" + header + ">");
        }
      }
    }
  }
  return found;
}

// Exceptions that no include needs any more, and rules that name no layer or unit of the table:
// each would hide a mistake in the table itself.
std::vector<std::string> stale_header_rules(const LayerTable& table, const Includes& system) {
  std::vector<std::string> found;
  for (const auto& [unit, header] : table.exceptions) {
    const auto used = system.find(unit);
    if (used == system.end() || !used->second.contains(header)) {
      found.push_back("except " + unit + " " + header + ": " + unit + " does not include it");
    }
  }
  for (const HeaderRule& rule : table.never) {
    if (std::find(table.layers.begin(), table.layers.end(), rule.layer) == table.layers.end()) {
      found.push_back("never ... in " + rule.layer + ": no such layer");
    }
  }
  for (const HeaderRule& rule : table.only) {
    for (const std::string& unit : rule.units) {
      if (!table.layer_of.contains(unit)) {
        found.push_back("only ... in " + unit + ": no such unit");
      }
    }
  }
  return found;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : ", ") + word;
  }
  return text;
}

// A made-up table of three layers, and what each case's includes should be found to break.
const char* const SMALL_TABLE = R"(
layer base   # the bottom
  Words
layer model
  City Home Mine
layer program
  Main Screen
circle Home -> City
only curses.h ncursesw/* in Screen
never fstream sys/* in model
except Mine sys/mman.h
)";

struct Case {
  const char* name;
  Includes includes;
  std::vector<std::string> without_row;
  std::vector<std::string> upward;
  std::vector<std::vector<std::string>> circles;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class LayersCheckTest : public testing::TestWithParam<Case> {};

TEST_P(LayersCheckTest, FindsWhatTheIncludesBreak) {
  std::istringstream text(SMALL_TABLE);
  const LayerTable table = read_table(text);
  ASSERT_EQ(table.errors, std::vector<std::string>{});
  const Case& c = GetParam();
  EXPECT_EQ(units_without_row(table, c.includes), c.without_row);
  EXPECT_EQ(upward_includes(table, c.includes), c.upward);
  EXPECT_EQ(circles(table, c.includes), c.circles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayersCheckTest,
    testing::Values(
        Case{"Down", {{"Main", {"City", "Words"}}, {"City", {"Home", "Words"}}}, {}, {}, {}},
        Case{"TheAllowedCircle", {{"City", {"Home"}}, {"Home", {"City"}}}, {}, {}, {}},
        Case{"NoRow", {{"Main", {"Park"}}, {"Park", {}}}, {"Park"}, {}, {}},
        Case{"Up",
             {{"Words", {"City"}}, {"City", {"Main"}}},
             {},
             {"City (model) includes Main (program)", "Words (base) includes City (model)"},
             {}},
        Case{
            "CircleInALayer", {{"City", {"Mine"}}, {"Mine", {"City"}}}, {}, {}, {{"City", "Mine"}}},
        // The allowed edge breaks a longer circle that it closes too.
        Case{"LongerCircleClosedByTheAllowedEdge",
             {{"City", {"Mine"}}, {"Mine", {"Home"}}, {"Home", {"City"}}},
             {},
             {},
             {}},
        Case{"CircleBeside",
             {{"City", {"Mine", "Home"}}, {"Mine", {"Home"}}, {"Home", {"Mine", "City"}}},
             {},
             {},
             {{"Home", "Mine"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct SystemCase {
  const char* name;
  Includes system;
  std::vector<std::string> misplaced;
};

void PrintTo(const SystemCase& c, std::ostream* out) {
  *out << c.name;
}

class SystemHeadersCheckTest : public testing::TestWithParam<SystemCase> {};

TEST_P(SystemHeadersCheckTest, FindsHeadersOutOfPlace) {
  std::istringstream text(SMALL_TABLE);
  const LayerTable table = read_table(text);
  ASSERT_EQ(table.errors, std::vector<std::string>{});
  EXPECT_EQ(misplaced_system_headers(table, GetParam().system), GetParam().misplaced);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemHeadersCheckTest,
    testing::Values(
        SystemCase{"InTheirPlaces",
                   {{"Screen", {"curses.h", "ncursesw/term.h", "vector"}},
                    {"City", {"ostream", "vector"}},
                    {"Mine", {"sys/mman.h"}},
                    {"Main", {"fstream", "sys/stat.h"}},
                    {"Words", {"fstream"}}},
                   {}},
        SystemCase{"CursesOutsideItsUnits",
                   {{"City", {"curses.h"}}, {"Main", {"ncursesw/term.h"}}},
                   {"City includes <curses.h>, which only Screen may",
                    "Main includes <ncursesw/term.h>, which only Screen may"}},
        SystemCase{"FilesInTheModel",
                   {{"City", {"fstream"}}, {"Home", {"sys/stat.h", "sstream"}}},
                   {"City (model) includes <fstream>", "Home (model) includes <sys/stat.h>"}},
        // An exception lets one unit have one header, and nothing more.
        SystemCase{"ExceptionForItsUnitAndHeaderAlone",
                   {{"City", {"sys/mman.h"}}, {"Mine", {"sys/mman.h", "sys/stat.h"}}},
                   {"City (model) includes <sys/mman.h>", "Mine (model) includes <sys/stat.h>"}}),
    [](const testing::TestParamInfo<SystemCase>& info) { return std::string(info.param.name); });

TEST(SystemHeadersCheckTest, FindsRulesThatNameNothing) {
  std::istringstream text(std::string(SMALL_TABLE) +
                          "never stdio.h in models\nonly term.h in Scren\n");
  const LayerTable table = read_table(text);
  ASSERT_EQ(table.errors, std::vector<std::string>{});
  EXPECT_EQ(stale_header_rules(table, {{"Mine", {"vector"}}}),
            (std::vector<std::string>{"except Mine sys/mman.h: Mine does not include it",
                                      "never ... in models: no such layer",
                                      "only ... in Scren: no such unit"}));
  EXPECT_EQ(stale_header_rules(table, {{"Mine", {"sys/mman.h"}}}).size(), 2u);
}

TEST(LayersTableTest, RefusesWhatItCannotRead) {
  std::istringstream text(
      "Words\nlayer base\n  Words Words\ncircle A B\nonly curses.h\nnever in model\nexcept A\n");
  EXPECT_EQ(read_table(text).errors,
            (std::vector<std::string>{
                "line 1: Words comes before any layer", "line 3: Words is placed twice",
                "line 4: not `circle UNIT -> UNIT`", "line 5: not `only HEADER... in UNIT...`",
                "line 6: not `never HEADER... in LAYER`", "line 7: not `except UNIT HEADER...`"}));
}

class LayersTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream text(fs::path(CITY_SOURCE_DIR) / "tests/layers.txt");
    ASSERT_TRUE(text) << "tests/layers.txt cannot be read";
    table = read_table(text);
    includes = read_includes(fs::path(CITY_SOURCE_DIR) / "src");
    ASSERT_FALSE(includes.empty());
  }
  LayerTable table;
  Includes includes;
};

TEST_F(LayersTest, EveryUnitHasOneRow) {
  EXPECT_EQ(joined(table.errors), "");
  EXPECT_EQ(joined(units_without_row(table, includes)), "")
      << "place each new unit in tests/layers.txt";
  EXPECT_EQ(joined(rows_without_unit(table, includes)), "")
      << "tests/layers.txt names units that src/ no longer has";
}

TEST_F(LayersTest, NoIncludeGoesUp) {
  EXPECT_EQ(joined(upward_includes(table, includes)), "");
}

// Curses only in the terminal's units, no file or process calls in the model, and the table's
// rules for system headers all about units and layers that exist.
TEST_F(LayersTest, SystemHeadersKeepTheirPlaces) {
  const Includes system = read_system_includes(fs::path(CITY_SOURCE_DIR) / "src");
  EXPECT_FALSE(table.only.empty());
  EXPECT_FALSE(table.never.empty());
  EXPECT_EQ(joined(misplaced_system_headers(table, system)), "");
  EXPECT_EQ(joined(stale_header_rules(table, system)), "");
}

TEST_F(LayersTest, NoCircleButTheModelsOwn) {
  std::vector<std::string> found;
  for (const std::vector<std::string>& group : circles(table, includes)) {
    // Appended piece by piece: g++ 12 at -O2 wrongly warns about the overflow of a chain of `+`.
    std::string shown = "{";
    shown += joined(group);
    shown += '}';
    found.push_back(shown);
  }
  EXPECT_EQ(joined(found), "");
}

}  // namespace
