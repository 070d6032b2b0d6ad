#include "HomeQuotas.h"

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
  std::int64_t below = 0;
  std::int64_t homes_below = 0;
  const auto split = static_cast<std::size_t>(wanted + QUOTA_RANGE);
  for (std::size_t i = 0; i < split; ++i) {
    below += std::int64_t{count[i]} * (static_cast<std::int64_t>(i) - QUOTA_RANGE);
    homes_below += count[i];
  }
  return below + wanted * (homes - homes_below);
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
  std::int64_t below = 0;
  std::int64_t homes_below = 0;
  const auto split = static_cast<std::size_t>(-wanted);
  for (std::size_t population = 0; population < split; ++population) {
    below += std::int64_t{count_by_population[population]} * static_cast<std::int64_t>(population);
    homes_below += count_by_population[population];
  }
  return -below + wanted * (homes - homes_below);
}
