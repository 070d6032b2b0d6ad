#pragma once

#include <string>

#include "Building.h"

// A building that holds inhabitants. Its population grows each turn with the city's growth
// rate, pushed up by neighbouring health buildings and down by neighbouring gold mines, within
// the quota left by its maximum.
class Residential : public Building {
 public:
  // The growth a home wants is the growth rate times its pull, divided by this.
  static constexpr int GROWTH_DIVISOR = 10;

  Residential(const City& city, int population) : Building(city), population(population) {}

  Category get_category() const override { return RESIDENTIAL; }
  int get_population() const override { return population; }
  int get_population_growth_rate_contribution() const override;
  int get_population_growth() const override;
  void increase_population(int delta) override;

  // The words of a residential information text; each kind has its own group.
  struct Labels {
    const std::string& header;
    const std::string& population;
    const std::string& max_population;
    const std::string& max_population_rule;
    const std::string& contribution;
    const std::string& contribution_rule;
    const std::string& growth;
    const std::string& quota_open;
    const std::string& quota_close;
    const std::string& growth_rule;
  };

 protected:
  std::string describe_short(const Labels& labels) const;
  std::string describe_long(const Labels& labels) const;

 private:
  // Taken as given: a loaded city may hold populations above the maximum or below zero until
  // their building's next turn.
  int population;
};
