// The sources keep their layers: a unit's folder under src/ is its layer, tests/layers.txt says
// which layers each one sees, and an #include line of src/ may name only a unit of its own layer
// or of one it sees, by its name alone (never by a path such as "../"), and never round in a
// circle but for the model's own (a building reading its city). cmake/Layers.cmake links the
// libraries the table names and builds every unit. The table also keeps system headers where
// they belong: curses to the terminal's units, file and process calls out of the model and the
// session. The checks are tried on small made-up trees first, so that a check that finds nothing
// is known to be able to find something.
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
// For each unit, the units (or the system headers) its files include, its own header left out.
using Includes = std::map<std::string, std::set<std::string>>;
// For each layer, the layers it sees, or the units it builds.
using Names = std::map<std::string, std::set<std::string>>;

// A system header as the table names it: a name, or a folder of them ("sys/*").
struct HeaderRule {
  std::vector<std::string> headers;
  // `only`: the units that alone may include them; `never`: the layers that may not.
  std::vector<std::string> units;
  std::vector<std::string> layers;
};

struct LayerTable {
  // From the bottom up.
  std::vector<std::string> layers;
  // The layers each layer names after `sees`.
  Names sees;
  // Includes allowed to close a circle.
  std::set<Edge> circle_edges;
  std::vector<HeaderRule> only;
  std::vector<HeaderRule> never;
  // A unit and a header it may include, though `never` keeps that header out of its layer.
  std::set<Edge> exceptions;
  // Lines the table cannot read.
  std::vector<std::string> errors;
};

// What a walk of src/ finds.
struct SourceTree {
  std::map<std::string, std::string> layer_of;
  Includes includes;
  Includes system;
  // For each layer, its units that have a .cpp, named by their path inside the layer's folder
  // ("kinds/Clinic"), as cmake/Layers.cmake names them.
  Names built;
  // Files outside any layer's folder, units of one name in two folders, includes by a path.
  std::vector<std::string> errors;
};

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : ", ") + word;
  }
  return text;
}

std::string joined(const std::set<std::string>& words) {
  return joined(std::vector<std::string>(words.begin(), words.end()));
}

bool contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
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
      std::string name, sees;
      if (!(words >> name) || ((words >> sees) && sees != "sees")) {
        table.errors.push_back(where + "not `layer NAME [sees LAYER...]`");
        continue;
      }
      if (contains(table.layers, name)) {
        table.errors.push_back(where + "layer " + name + " is named twice");
      }
      std::set<std::string>& seen = table.sees[name];
      while (words >> word) {
        if (!contains(table.layers, word)) {
          table.errors.push_back(where + name + " sees " + word + ", which is no layer below it");
        }
        seen.insert(word);
      }
      table.layers.push_back(name);
    } else if (word == "circle") {
      std::string from, arrow, to, rest;
      if (!(words >> from >> arrow >> to) || arrow != "->" || (words >> rest)) {
        table.errors.push_back(where + "not `circle UNIT -> UNIT`");
      } else {
        table.circle_edges.emplace(from, to);
      }
    } else if (word == "only" || word == "never") {
      // `only HEADER... in UNIT...`, `never HEADER... in LAYER...`.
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
                               (kind == "only" ? "UNIT...`" : "LAYER...`"));
      } else if (kind == "only") {
        rule.units = after_in;
        table.only.push_back(rule);
      } else {
        rule.layers = after_in;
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
    } else {
      table.errors.push_back(where + "`" + word + "` begins no rule");
    }
  }
  return table;
}

// The layers a unit of `layer` may include: its own, those it sees, and theirs in turn.
std::set<std::string> visible_from(const LayerTable& table, const std::string& layer) {
  std::set<std::string> visible{layer};
  std::vector<std::string> to_visit{layer};
  while (!to_visit.empty()) {
    const std::string next = to_visit.back();
    to_visit.pop_back();
    const auto seen = table.sees.find(next);
    if (seen == table.sees.end()) {
      continue;
    }
    for (const std::string& below : seen->second) {
      if (visible.insert(below).second) {
        to_visit.push_back(below);
      }
    }
  }
  return visible;
}

// Reads every .h and .cpp under `src`, in the order of their paths, so that what is found is
// listed in the same order everywhere.
SourceTree read_tree(const fs::path& src) {
  static const std::regex own_include(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex system_include(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& file = entry.path();
    if (entry.is_regular_file() && (file.extension() == ".h" || file.extension() == ".cpp")) {
      files.push_back(fs::relative(file, src));
    }
  }
  std::sort(files.begin(), files.end());
  SourceTree tree;
  std::map<std::string, fs::path> folder_of;
  std::set<std::string> placed_twice;
  for (const fs::path& file : files) {
    const std::string unit = file.stem().string();
    if (std::distance(file.begin(), file.end()) < 2) {
      tree.errors.push_back("src/" + file.string() + " stands in no layer's folder");
      continue;
    }
    const std::string layer = file.begin()->string();
    const auto [placed, is_new] = folder_of.emplace(unit, file.parent_path());
    if (!is_new && placed->second != file.parent_path()) {
      if (placed_twice.insert(unit).second) {
        tree.errors.push_back(unit + " is in both src/" + placed->second.string() + " and src/" +
                              file.parent_path().string());
      }
      continue;
    }
    tree.layer_of[unit] = layer;
    if (file.extension() == ".cpp") {
      tree.built[layer].insert(fs::relative(file, *file.begin()).replace_extension().string());
    }
    std::set<std::string>& used = tree.includes[unit];
    std::set<std::string>& system = tree.system[unit];
    std::ifstream source(src / file);
    std::string line;
    std::smatch match;
    while (std::getline(source, line)) {
      // The expressions only on the lines that could match: most of a source names no include,
      // and a regular expression on every line of src/ is slow in the sanitized build.
      if (line.find("include") == std::string::npos) {
        continue;
      }
      if (std::regex_search(line, match, own_include)) {
        const std::string name = match[1].str();
        if (name.find('/') != std::string::npos) {
          tree.errors.push_back("src/" + file.string() + " includes \"" + name +
                                "\" by a path: a unit is included by its name alone");
        } else if (fs::path(name).stem() != unit) {
          used.insert(fs::path(name).stem().string());
        }
      } else if (std::regex_search(line, match, system_include)) {
        system.insert(match[1].str());
      }
    }
  }
  return tree;
}

// Folders of src/ that the table names no layer, and layers of the table without a folder.
std::vector<std::string> unknown_layers(const LayerTable& table, const SourceTree& tree) {
  std::set<std::string> folders;
  for (const auto& [unit, layer] : tree.layer_of) {
    folders.insert(layer);
  }
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    if (!contains(table.layers, folder)) {
      found.push_back("src/" + folder + " is no layer of the table");
    }
  }
  for (const std::string& layer : table.layers) {
    if (!folders.contains(layer)) {
      found.push_back("layer " + layer + " has no folder in src/");
    }
  }
  return found;
}

// Includes of a unit that src/ does not have, or of one in a layer out of sight: above, or beside.
std::vector<std::string> includes_out_of_sight(const LayerTable& table, const SourceTree& tree) {
  std::vector<std::string> found;
  for (const auto& [unit, used] : tree.includes) {
    const std::string& layer = tree.layer_of.at(unit);
    const std::set<std::string> visible = visible_from(table, layer);
    for (const std::string& other : used) {
      const auto to = tree.layer_of.find(other);
      if (to == tree.layer_of.end()) {
        found.push_back(unit + " includes " + other + ", which src/ does not have");
      } else if (!visible.contains(to->second)) {
        found.push_back(unit + " (" + layer + ") includes " + other + " (" + to->second +
                        "), which " + layer + " does not see");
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
std::vector<std::string> misplaced_system_headers(const LayerTable& table, const SourceTree& tree) {
  std::vector<std::string> found;
  for (const auto& [unit, headers] : tree.system) {
    const auto layer = tree.layer_of.find(unit);
    for (const std::string& header : headers) {
      for (const HeaderRule& rule : table.only) {
        if (any_names(rule.headers, header) && !contains(rule.units, unit)) {
          found.push_back(unit + " includes <" + header + ">, which only " + joined(rule.units) +
                          " may");
        }
      }
      for (const HeaderRule& rule : table.never) {
        if (layer != tree.layer_of.end() && contains(rule.layers, layer->second) &&
            any_names(rule.headers, header) && !table.exceptions.contains({unit, header})) {
          found.push_back(unit + " (" + layer->second + ") includes <" + header + ">");
        }
      }
    }
  }
  return found;
}

// Exceptions that no include needs any more, and rules that name no layer or unit: each would
// hide a mistake in the table itself.
std::vector<std::string> stale_header_rules(const LayerTable& table, const SourceTree& tree) {
  std::vector<std::string> found;
  for (const auto& [unit, header] : table.exceptions) {
    const auto used = tree.system.find(unit);
    if (used == tree.system.end() || !used->second.contains(header)) {
      found.push_back("except " + unit + " " + header + ": " + unit + " does not include it");
    }
  }
  for (const HeaderRule& rule : table.never) {
    for (const std::string& layer : rule.layers) {
      if (!contains(table.layers, layer)) {
        found.push_back("never ... in " + layer + ": no such layer");
      }
    }
  }
  for (const HeaderRule& rule : table.only) {
    for (const std::string& unit : rule.units) {
      if (!tree.layer_of.contains(unit)) {
        found.push_back("only ... in " + unit + ": no such unit");
      }
    }
  }
  return found;
}

// What cmake/Layers.cmake says of each layer: the layers it links (`set(city_links_LAYER ...)`)
// and the units it builds (`set(city_layer_LAYER ...)` and `list(APPEND city_layer_LAYER ...)`).
struct BuildLists {
  Names links;
  Names units;
};

BuildLists read_build_lists(std::istream& text) {
  static const std::regex list_start(
      R"(^\s*(set|list)\((APPEND\s+)?city_(links|layer)_([a-z]+)\b([^)]*)(\)?))");
  BuildLists lists;
  std::string line;
  std::smatch match;
  while (std::getline(text, line)) {
    if (!std::regex_search(line, match, list_start)) {
      continue;
    }
    std::set<std::string>& names =
        (match[3] == "links" ? lists.links : lists.units)[match[4].str()];
    std::string words = match[5].str();
    bool ended = match[6].length() > 0;
    while (!ended && std::getline(text, line)) {
      const std::size_t end = line.find(')');
      // Appended, not added to a literal: g++ 12's optimiser takes that for an overlapping copy.
      words += ' ';
      words += line.substr(0, end);
      ended = end != std::string::npos;
    }
    std::istringstream split(words);
    std::string word;
    while (split >> word) {
      names.insert(word);
    }
  }
  return lists;
}

// Where the build and the table or the tree disagree: a layer linked otherwise than it sees, a
// unit with a .cpp that its layer's library does not build (the entry point, which the program
// builds itself, aside), or a unit built that src/ does not have.
std::vector<std::string> build_differences(const LayerTable& table, const SourceTree& tree,
                                           const BuildLists& lists,
                                           const std::set<std::string>& entry_points) {
  std::vector<std::string> found;
  for (const std::string& layer : table.layers) {
    const auto links = lists.links.find(layer);
    const std::set<std::string> linked =
        links == lists.links.end() ? std::set<std::string>{} : links->second;
    const auto seen = table.sees.find(layer);
    if (seen != table.sees.end() && linked != seen->second) {
      found.push_back(layer + " links {" + joined(linked) + "} but sees {" + joined(seen->second) +
                      "}");
    }
    const auto units = lists.units.find(layer);
    const std::set<std::string> listed =
        units == lists.units.end() ? std::set<std::string>{} : units->second;
    const auto built = tree.built.find(layer);
    for (const std::string& unit :
         built == tree.built.end() ? std::set<std::string>{} : built->second) {
      if (!listed.contains(unit) && !entry_points.contains(layer + "/" + unit)) {
        found.push_back("src/" + layer + "/" + unit + ".cpp is built by no library");
      }
    }
    for (const std::string& unit : listed) {
      if (built == tree.built.end() || !built->second.contains(unit)) {
        found.push_back(layer + " builds " + unit + ", which src/" + layer + " does not have");
      }
    }
  }
  return found;
}

// A made-up table of four layers, and what each case's tree should be found to break.
const char* const SMALL_TABLE = R"(
layer base   # the bottom
layer model sees base
layer files sees base
layer program sees model files
circle Home -> City
only curses.h ncursesw/* in Screen
never fstream sys/* in model
except Mine sys/mman.h
)";

const std::map<std::string, std::string> SMALL_TREE = {
    {"Words", "base"}, {"City", "model"},   {"Home", "model"},    {"Mine", "model"},
    {"Disk", "files"}, {"Main", "program"}, {"Screen", "program"}};

SourceTree small_tree(const Includes& includes) {
  SourceTree tree;
  tree.layer_of = SMALL_TREE;
  tree.includes = includes;
  return tree;
}

LayerTable small_table() {
  std::istringstream text(SMALL_TABLE);
  return read_table(text);
}

struct Case {
  const char* name;
  Includes includes;
  std::vector<std::string> out_of_sight;
  std::vector<std::vector<std::string>> circles;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class LayersCheckTest : public testing::TestWithParam<Case> {};

TEST_P(LayersCheckTest, FindsWhatTheIncludesBreak) {
  const LayerTable table = small_table();
  ASSERT_EQ(table.errors, std::vector<std::string>{});
  const Case& c = GetParam();
  EXPECT_EQ(includes_out_of_sight(table, small_tree(c.includes)), c.out_of_sight);
  EXPECT_EQ(circles(table, c.includes), c.circles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayersCheckTest,
    testing::Values(
        Case{"Down", {{"Main", {"City", "Words", "Disk"}}, {"City", {"Home", "Words"}}}, {}, {}},
        Case{"TheAllowedCircle", {{"City", {"Home"}}, {"Home", {"City"}}}, {}, {}},
        Case{"NoSuchUnit",
             {{"Main", {"Park"}}},
             {"Main includes Park, which src/ does not have"},
             {}},
        Case{"Up",
             {{"Words", {"City"}}, {"City", {"Main"}}},
             {"City (model) includes Main (program), which model does not see",
              "Words (base) includes City (model), which base does not see"},
             {}},
        // Two layers over one: neither sees the other.
        Case{"Beside",
             {{"City", {"Disk"}}, {"Disk", {"Home"}}},
             {"City (model) includes Disk (files), which model does not see",
              "Disk (files) includes Home (model), which files does not see"},
             {}},
        Case{"CircleInALayer", {{"City", {"Mine"}}, {"Mine", {"City"}}}, {}, {{"City", "Mine"}}},
        // The allowed edge breaks a longer circle that it closes too.
        Case{"LongerCircleClosedByTheAllowedEdge",
             {{"City", {"Mine"}}, {"Mine", {"Home"}}, {"Home", {"City"}}},
             {},
             {}},
        Case{"CircleBeside",
             {{"City", {"Mine", "Home"}}, {"Mine", {"Home"}}, {"Home", {"Mine", "City"}}},
             {},
             {{"Home", "Mine"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(LayersCheckTest, SeesWhatTheLayersBelowSee) {
  const LayerTable table = small_table();
  EXPECT_EQ(visible_from(table, "program"),
            (std::set<std::string>{"base", "files", "model", "program"}));
  EXPECT_EQ(visible_from(table, "model"), (std::set<std::string>{"base", "model"}));
  EXPECT_EQ(visible_from(table, "base"), std::set<std::string>{"base"});
}

// The walk of a real tree: the layer from the folder, a unit's .cpp built under its path in the
// layer, and what no table can allow.
TEST(LayersTreeTest, ReadsLayersFromFoldersAndRefusesPaths) {
  const fs::path src = fs::path(testing::TempDir()) / "layers_tree" / "src";
  fs::remove_all(src.parent_path());
  const std::map<std::string, std::string> files = {
      {"model/City.h", "#include \"Words.h\"\n#include <vector>\n"},
      {"model/City.cpp", "#include \"City.h\"\n#include \"kinds/Home.h\"\n"},
      {"model/kinds/Home.h", "#include \"City.h\"\n"},
      {"model/kinds/Home.cpp", "  #  include \"Home.h\"\n"},
      {"base/Words.h", "#include \"../model/City.h\"\n"},
      {"base/Home.h", ""},
      {"Loose.cpp", ""}};
  for (const auto& [name, text] : files) {
    fs::create_directories((src / name).parent_path());
    std::ofstream(src / name) << text;
  }
  const SourceTree tree = read_tree(src);
  EXPECT_EQ(tree.errors,
            (std::vector<std::string>{
                "src/Loose.cpp stands in no layer's folder",
                "src/base/Words.h includes \"../model/City.h\" by a path: a unit is included by "
                "its name alone",
                "src/model/City.cpp includes \"kinds/Home.h\" by a path: a unit is included by "
                "its name alone",
                "Home is in both src/base and src/model/kinds"}));
  EXPECT_EQ(tree.layer_of.at("City"), "model");
  EXPECT_EQ(tree.layer_of.at("Words"), "base");
  EXPECT_EQ(tree.includes.at("City"), std::set<std::string>{"Words"});
  EXPECT_EQ(tree.system.at("City"), std::set<std::string>{"vector"});
  EXPECT_EQ(tree.built.at("model"), std::set<std::string>{"City"});
  fs::remove_all(src.parent_path());
}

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
  const LayerTable table = small_table();
  ASSERT_EQ(table.errors, std::vector<std::string>{});
  SourceTree tree = small_tree({});
  tree.system = GetParam().system;
  EXPECT_EQ(misplaced_system_headers(table, tree), GetParam().misplaced);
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
  SourceTree tree = small_tree({});
  tree.system = {{"Mine", {"vector"}}};
  EXPECT_EQ(stale_header_rules(table, tree),
            (std::vector<std::string>{"except Mine sys/mman.h: Mine does not include it",
                                      "never ... in models: no such layer",
                                      "only ... in Scren: no such unit"}));
  tree.system = {{"Mine", {"sys/mman.h"}}};
  EXPECT_EQ(stale_header_rules(table, tree).size(), 2u);
}

TEST(LayersTableTest, RefusesWhatItCannotRead) {
  std::istringstream text(
      "Words\nlayer base\nlayer base\nlayer model sees files\nlayer files over base\n"
      "circle A B\nonly curses.h\nnever in model\nexcept A\n");
  EXPECT_EQ(
      read_table(text).errors,
      (std::vector<std::string>{
          "line 1: `Words` begins no rule", "line 3: layer base is named twice",
          "line 4: model sees files, which is no layer below it",
          "line 5: not `layer NAME [sees LAYER...]`", "line 6: not `circle UNIT -> UNIT`",
          "line 7: not `only HEADER... in UNIT...`", "line 8: not `never HEADER... in LAYER...`",
          "line 9: not `except UNIT HEADER...`"}));
}

TEST(LayersBuildTest, FindsWhereTheBuildDiffers) {
  const LayerTable table = small_table();
  std::istringstream text(
      "set(city_links_model base)\nset(city_links_files)\n"
      "set(city_links_program model\n  base)\n"
      "set(city_layer_model City\n  kinds/Mine Gone)\nlist(APPEND city_layer_program Screen)\n");
  const BuildLists lists = read_build_lists(text);
  SourceTree tree = small_tree({});
  tree.built = {{"model", {"City", "kinds/Mine", "Home"}}, {"program", {"Screen", "Main"}}};
  EXPECT_EQ(build_differences(table, tree, lists, {"program/Main"}),
            (std::vector<std::string>{"src/model/Home.cpp is built by no library",
                                      "model builds Gone, which src/model does not have",
                                      "files links {} but sees {base}",
                                      "program links {base, model} but sees {files, model}"}));
}

class LayersTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream text(fs::path(CITY_SOURCE_DIR) / "tests/layers.txt");
    ASSERT_TRUE(text) << "tests/layers.txt cannot be read";
    table = read_table(text);
    tree = read_tree(fs::path(CITY_SOURCE_DIR) / "src");
    ASSERT_FALSE(tree.layer_of.empty());
  }
  LayerTable table;
  SourceTree tree;
};

TEST_F(LayersTest, EveryUnitStandsInALayer) {
  EXPECT_EQ(joined(table.errors), "");
  EXPECT_EQ(joined(tree.errors), "");
  EXPECT_EQ(joined(unknown_layers(table, tree)), "")
      << "each folder of src/ is a layer of tests/layers.txt";
}

TEST_F(LayersTest, NoIncludeGoesOutOfSight) {
  EXPECT_EQ(joined(includes_out_of_sight(table, tree)), "");
}

// The libraries link the layers the table names, and build every unit of their folders.
TEST_F(LayersTest, TheBuildFollowsTheTable) {
  std::ifstream layers(fs::path(CITY_SOURCE_DIR) / "cmake/Layers.cmake");
  ASSERT_TRUE(layers) << "cmake/Layers.cmake cannot be read";
  const BuildLists lists = read_build_lists(layers);
  ASSERT_FALSE(lists.links.empty());
  // The entry point, which the top-level CMakeLists.txt compiles into the program itself.
  std::ifstream top(fs::path(CITY_SOURCE_DIR) / "CMakeLists.txt");
  const std::string top_text{std::istreambuf_iterator<char>(top), std::istreambuf_iterator<char>()};
  std::set<std::string> entry_points;
  static const std::regex entry(R"(src/([a-z]+/\w+)\.cpp)");
  for (auto it = std::sregex_iterator(top_text.begin(), top_text.end(), entry);
       it != std::sregex_iterator(); ++it) {
    entry_points.insert((*it)[1].str());
  }
  EXPECT_FALSE(entry_points.empty());
  EXPECT_EQ(joined(build_differences(table, tree, lists, entry_points)), "");
}

// Curses only in the terminal's units, no file or process calls in the model, and the table's
// rules for system headers all about units and layers that exist.
TEST_F(LayersTest, SystemHeadersKeepTheirPlaces) {
  EXPECT_FALSE(table.only.empty());
  EXPECT_FALSE(table.never.empty());
  EXPECT_EQ(joined(misplaced_system_headers(table, tree)), "");
  EXPECT_EQ(joined(stale_header_rules(table, tree)), "");
}

TEST_F(LayersTest, NoCircleButTheModelsOwn) {
  std::vector<std::string> found;
  for (const std::vector<std::string>& group : circles(table, tree.includes)) {
    // Appended piece by piece: g++ 12 at -O2 wrongly warns about the overflow of a chain of `+`.
    std::string shown = "{";
    shown += joined(group);
    shown += '}';
    found.push_back(shown);
  }
  EXPECT_EQ(joined(found), "");
}

}  // namespace
