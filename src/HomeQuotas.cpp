#include "HomeQuotas.h"

HomeQuotas::HomeQuotas() {
  for (Group& group : groups) {
    group.count.assign(2 * QUOTA_RANGE + 1, 0);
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
