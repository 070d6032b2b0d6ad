#include "HomeQuotas.h"

#include <string>

namespace {

struct Below {
  std::int64_t sum;    // of the values below the limit, each as many times as it is counted
  std::int64_t homes;  // counted with a value below the limit
};

// A histogram's values below `limit`: `count[i]` homes hold the value `first + i`.
Below below(const std::vector<std::int32_t>& count, std::int64_t first, std::int64_t limit) {
  Below found{0, 0};
  const auto end = static_cast<std::size_t>(limit - first);
  for (std::size_t i = 0; i < end; ++i) {
    found.sum += std::int64_t{count[i]} * (first + static_cast<std::int64_t>(i));
    found.homes += count[i];
  }
  return found;
}

}  // namespace

HomeQuotas::HomeQuotas() {
  for (Group& group : groups) {
    group.count.assign(2 * QUOTA_RANGE + 1, 0);
    group.count_by_population.assign(QUOTA_RANGE + 1, 0);
  }
}

std::int64_t HomeQuotas::Group::growth(std::int64_t wanted) const {
  if (homes == 0 || wanted >= QUOTA_RANGE) {
    return quotas;
  }
  if (wanted <= -QUOTA_RANGE) {
    return wanted * homes;
  }
  // Quotas below the wanted growth count as themselves, the others as the wanted growth.
  const Below quotas_below = below(count, -QUOTA_RANGE, wanted);
  return quotas_below.sum + wanted * (homes - quotas_below.homes);
}

std::int64_t HomeQuotas::Group::held_growth(std::int64_t wanted) const {
  // A home with room left is held to its quota only when it grows, and to the loss of its
  // population only when it shrinks.
  if (wanted >= 0) {
    return growth(wanted);
  }
  if (wanted < -QUOTA_RANGE) {
    return -populations;
  }
  // Populations below the wanted loss lose themselves, the others the wanted loss.
  const Below populations_below = below(count_by_population, 0, -wanted);
  return -populations_below.sum + wanted * (homes - populations_below.homes);
}

std::optional<FigureDrift> HomeQuotas::drift_from(const HomeQuotas& recounted) const {
  if (overfull != recounted.overfull) {
    return FigureDrift{"the homes above their maximum", overfull, recounted.overfull};
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& kept = groups[i];
    const Group& fresh = recounted.groups[i];
    // Most often all agree: the histograms are compared whole first, each in one go.
    if (kept.homes == fresh.homes && kept.with_room == fresh.with_room &&
        kept.quotas == fresh.quotas && kept.populations == fresh.populations &&
        kept.count == fresh.count && kept.count_by_population == fresh.count_by_population) {
      continue;
    }
    const std::string group =
        " of the homes of pull " + std::to_string(static_cast<int>(i) - PULL_RANGE);
    if (kept.homes != fresh.homes) {
      return FigureDrift{"the number" + group, kept.homes, fresh.homes};
    }
    if (kept.with_room != fresh.with_room) {
      return FigureDrift{"the number" + group + " with room", kept.with_room, fresh.with_room};
    }
    if (kept.quotas != fresh.quotas) {
      return FigureDrift{"the sum of the quotas" + group, kept.quotas, fresh.quotas};
    }
    if (kept.populations != fresh.populations) {
      return FigureDrift{"the sum of the populations" + group, kept.populations, fresh.populations};
    }
    for (std::size_t q = 0; q < kept.count.size(); ++q) {
      if (kept.count[q] != fresh.count[q]) {
        return FigureDrift{"the number" + group + " with a quota of " +
                               std::to_string(static_cast<int>(q) - QUOTA_RANGE),
                           kept.count[q], fresh.count[q]};
      }
    }
    for (std::size_t p = 0; p < kept.count_by_population.size(); ++p) {
      if (kept.count_by_population[p] != fresh.count_by_population[p]) {
        return FigureDrift{"the number" + group + " with a population of " + std::to_string(p),
                           kept.count_by_population[p], fresh.count_by_population[p]};
      }
    }
  }
  return std::nullopt;
}
