#include "PreviewLines.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "BuildingKind.h"
#include "CitySession.h"
#include "ScreenGame.h"
#include "ScreenKeys.h"
#include "Utf8Text.h"

namespace {

// One of the city's figures as a preview names it: in full where the panel has room for
// "before → after", and in short beside a change.
struct PreviewFigure {
  std::string_view name;
  std::string_view short_name;
  std::optional<int> (*read)(const City::Figures& figures);
};
constexpr std::array<PreviewFigure, 5> PREVIEW_FIGURES{{
    {"growth rate", "rate",
     [](const City::Figures& f) -> std::optional<int> { return f.growth_rate; }},
    {"revenue", "revenue",
     [](const City::Figures& f) -> std::optional<int> {
       return f.outlook ? std::optional<int>(f.outlook->revenue) : std::nullopt;
     }},
    {"population change", "change",
     [](const City::Figures& f) -> std::optional<int> {
       return f.outlook ? std::optional<int>(f.outlook->population_growth) : std::nullopt;
     }},
    {"max population", "room",
     [](const City::Figures& f) -> std::optional<int> { return f.max_population; }},
    {"population", "people",
     [](const City::Figures& f) -> std::optional<int> { return f.population; }},
}};

// As the status writes the budget. Appended, not added to a literal: g++ 12's optimiser takes
// `"$" + std::string` for an overlapping copy and warns.
std::string money(std::int64_t amount) {
  std::string text(1, '$');
  text += std::to_string(amount);
  return text;
}

// What an action changes of the city's figures, each figure that changes as "name before →
// after" (`full`) or as "short name +change"; a build's budget too in full, where it can pay.
std::vector<std::string> changed_figures(const City::Figures& now, const City::Figures& after,
                                         bool full, bool paid, bool utf8) {
  std::vector<std::string> parts;
  const std::string_view arrow = utf8 ? " → " : " -> ";
  for (const PreviewFigure& figure : PREVIEW_FIGURES) {
    const std::optional<int> before = figure.read(now);
    const std::optional<int> then = figure.read(after);
    if (!before || !then || *before == *then) {
      continue;
    }
    parts.push_back(full ? std::string(figure.name) + " " +
                               PreviewLines::marked_at_limit(std::to_string(*before)) +
                               std::string(arrow) +
                               PreviewLines::marked_at_limit(std::to_string(*then))
                         : std::string(figure.short_name) + " " +
                               PreviewLines::signed_figure(std::int64_t{*then} - *before));
  }
  if (full && paid && now.budget != after.budget) {
    parts.push_back("budget " + money(now.budget) + std::string(arrow) + money(after.budget));
  }
  if (parts.empty()) {
    // Said so, lest a build that changes nothing yet (a mine in a city of no people) read as one
    // that does nothing at all.
    parts.emplace_back(paid ? "no other change" : "no figure changes now");
  }
  return parts;
}

// A line of the preview: what it is about, the figures it changes, and a word after them.
struct PreviewLine {
  std::string lead;
  std::vector<std::string> parts;
  std::string after;

  std::string whole() const {
    std::string line = lead;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      line += (i == 0 ? "" : ", ") + parts[i];
    }
    return line + after;
  }
  // Broken between its figures where it is wider than the room, so that no figure is parted
  // from its name.
  std::vector<std::string> broken(std::size_t room) const {
    std::vector<std::string> lines{lead};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string piece = parts[i] + (i + 1 < parts.size() ? "," : after);
      const bool first = lines.size() == 1 && i == 0;
      if (!first && static_cast<std::size_t>(Utf8Text::columns_of(lines.back()) + 1 +
                                             Utf8Text::columns_of(piece)) > room) {
        lines.push_back(piece);
      } else {
        lines.back() += (first ? "" : " ") + piece;
      }
    }
    return lines;
  }
};

}  // namespace

std::string PreviewLines::marked_at_limit(const std::string& line) {
  const std::string_view figure = std::string_view(line).substr(line.find_last_of(" $") + 1);
  if (figure == std::to_string(std::numeric_limits<int>::max()) ||
      figure == std::to_string(std::numeric_limits<int>::min())) {
    return line + " (at the limit)";
  }
  return line;
}

std::string PreviewLines::signed_figure(std::int64_t change) {
  std::string text = std::to_string(change);
  if (change > 0) {
    text.insert(text.begin(), '+');
  }
  return text;
}

std::vector<std::string> PreviewLines::of(const ScreenGame& game, std::size_t room) {
  const CitySession::Preview& preview = game.get_preview();
  const bool utf8 = game.is_utf8();
  bool unknown = false;
  auto lines_of = [&](bool full) {
    std::vector<PreviewLine> lines;
    if (preview.on_building) {
      lines.push_back({"Demolishing: ",
                       changed_figures(preview.now, preview.demolished, full, false, utf8), ""});
      unknown = !preview.demolished.outlook.has_value();
      return lines;
    }
    lines.push_back({"Built here:", {}, ""});
    for (std::size_t i = 0; i < BuildingKind::ALL.size(); ++i) {
      const BuildingKind& kind = BuildingKind::ALL[i];
      const City::Figures& after = preview.built[i];
      const bool affordable = game.get_city()->can_construct(kind.type);
      lines.push_back({std::string(1, ScreenKeys::lower(kind.map_letter)) + " " +
                           std::string(kind.name) + " $" + std::to_string(kind.price) + ": ",
                       changed_figures(preview.now, after, full, affordable, utf8),
                       affordable ? "" : " (budget too low)"});
      unknown = unknown || !after.outlook.has_value();
    }
    return lines;
  };
  std::vector<PreviewLine> chosen = lines_of(true);
  if (std::any_of(chosen.begin(), chosen.end(), [&](const PreviewLine& line) {
        return static_cast<std::size_t>(Utf8Text::columns_of(line.whole())) > room;
      })) {
    chosen = lines_of(false);
  }
  std::vector<std::string> lines;
  for (const PreviewLine& line : chosen) {
    for (std::string& piece : line.broken(room)) {
      lines.push_back(std::move(piece));
    }
  }
  if (unknown) {
    lines.emplace_back(
        "(revenue and population change left out: on this city they take a pass over every "
        "building)");
  }
  return lines;
}
