#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Building.h"
#include "FigureCheck.h"

// The homes of a city counted by their pull and their quota, so that the growth of every home at
// once follows from the growth rate without visiting a single home.
//
// A home's pull is its neighbouring health buildings less its neighbouring gold mines, its quota
// the room left below its maximum. A home's growth is the growth its pull wants at that rate, held
// to its quota; for homes of one pull the wanted growth is the same, so their sum is the quotas
// below it plus the wanted growth once for each of the others.
//
// A turn also holds each home at 0: a home cannot lose more people than it has. So the homes
// are counted by population too, and the growth a turn really makes follows the same way.
//
// Only quotas within QUOTA_RANGE either side of zero are counted: every home of a city in play
// has one, since its population lies between zero and a maximum well inside that range. The
// city counts the others (from a hand-edited save file) on its own.
class HomeQuotas {
 public:
  static constexpr int QUOTA_RANGE = 2048;
  static constexpr int PULL_RANGE = static_cast<int>(Building::NEIGHBOR_SLOTS);

  HomeQuotas();

  static bool counts(std::int64_t quota) { return quota >= -QUOTA_RANGE && quota <= QUOTA_RANGE; }

  // A home of this pull (within PULL_RANGE either side of zero), population (from 0 to
  // QUOTA_RANGE) and a quota that counts() comes (step 1) or goes (step -1).
  void note(int pull, int population, std::int64_t quota, int step) {
    Group& group = groups[static_cast<std::size_t>(pull + PULL_RANGE)];
    group.homes += step;
    group.with_room += quota > 0 ? step : 0;
    group.quotas += step * quota;
    group.count[static_cast<std::size_t>(quota + QUOTA_RANGE)] += step;
    if (quota < 0) {
      overfull += step;
    } else {
      group.populations += std::int64_t{step} * population;
      group.count_by_population[static_cast<std::size_t>(population)] += step;
    }
  }

  // The sum over every home counted of min(wanted(pull), quota).
  template <typename Wanted>
  std::int64_t growth(Wanted wanted) const {
    std::int64_t sum = 0;
    for (int pull = -PULL_RANGE; pull <= PULL_RANGE; ++pull) {
      sum += groups[static_cast<std::size_t>(pull + PULL_RANGE)].growth(wanted(pull));
    }
    return sum;
  }

  // The sum over every home counted of its growth held between the loss of everyone in it and
  // its quota: max(-population, min(wanted(pull), quota)), what a turn really makes. Nothing
  // while some home holds more than its maximum, which only a loaded file gives it.
  template <typename Wanted>
  std::optional<std::int64_t> held_growth(Wanted wanted) const {
    if (overfull > 0) {
      return std::nullopt;
    }
    std::int64_t sum = 0;
    for (int pull = -PULL_RANGE; pull <= PULL_RANGE; ++pull) {
      sum += groups[static_cast<std::size_t>(pull + PULL_RANGE)].held_growth(wanted(pull));
    }
    return sum;
  }

  // The homes of a pull counted, and those of them with room left below their maximum.
  std::int64_t homes(int pull) const { return group_of(pull).homes; }
  std::int64_t homes_with_room(int pull) const { return group_of(pull).with_room; }

  // The first count in which these differ from `recounted`, the same homes counted afresh;
  // nothing when every count agrees.
  std::optional<FigureDrift> drift_from(const HomeQuotas& recounted) const;

 private:
  struct Group {
    std::int64_t homes = 0;
    // Those with a quota above 0, which the histogram below counts too: kept here so that no
    // one asking needs to read it through.
    std::int64_t with_room = 0;
    std::int64_t quotas = 0;
    // The number of homes with each quota, from -QUOTA_RANGE up.
    std::vector<std::int32_t> count;
    // Of the homes within their maximum, the sum of their populations and the number of homes
    // with each population, from 0 up.
    std::int64_t populations = 0;
    std::vector<std::int32_t> count_by_population;

    std::int64_t growth(std::int64_t wanted) const;
    std::int64_t held_growth(std::int64_t wanted) const;
  };

  const Group& group_of(int pull) const {
    return groups[static_cast<std::size_t>(pull + PULL_RANGE)];
  }

  std::array<Group, 2 * PULL_RANGE + 1> groups;
  // Homes that hold more than their maximum.
  std::int64_t overfull = 0;
};
