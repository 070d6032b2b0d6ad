// What the map's overlays and the list of best cells cost on the 1000 by 1000 city: the best cell
// of every kind over the whole city, and an overlay's figures for the part of the map in view at
// 80 by 24 and at 240 by 60. The city is the benchmarks' full one, or the same with a share of
// its cells left empty, since only an empty cell can be built on.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "BenchCities.h"
#include "BestCells.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityAdvisor.h"
#include "CityArea.h"
#include "CityTally.h"
#include "MapOverlay.h"
#include "ScreenGeometry.h"

namespace {

constexpr int SIDE = 1000;

std::unique_ptr<City> city_with_empty_cells(int empty_percent) {
  CityGenerator::Options options = full_city(SIDE);
  options.empty_percent = empty_percent;
  return CityGenerator::city(options);
}

// The best cell of every kind, with the tally it is worked out from; the argument is the share
// of empty cells, in percent.
void best_cells(benchmark::State& state) {
  const std::unique_ptr<City> city = city_with_empty_cells(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const BestCells::Table best = BestCells::find(*city, CityTally::count(*city));
    benchmark::DoNotOptimize(best.data());
  }
}

// The map's view on a terminal of the benchmark's size (rows, columns), at the city's middle.
CityArea view_of(const benchmark::State& state) {
  const ScreenGeometry::Map map =
      ScreenGeometry::map(SIDE, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  return {{SIDE / 2, SIDE / 2}, map.view_columns, map.view_rows};
}

// The figures of the overlay of a build of each kind in turn (one kind an iteration), on the
// city with a fifth of its cells empty.
void build_overlay(benchmark::State& state) {
  const std::unique_ptr<City> city = city_with_empty_cells(20);
  const CityTally tally = CityTally::count(*city);
  const CityArea view = view_of(state);
  std::size_t kind = 0;
  for (auto _ : state) {
    const MapOverlay::Figures figures =
        MapOverlay::build_gains(*city, tally, BuildingKind::ALL[kind], view);
    benchmark::DoNotOptimize(figures.cells.data());
    kind = (kind + 1) % BuildingKind::ALL.size();
  }
}

// The tally alone: one pass over every building.
void tally(benchmark::State& state) {
  const std::unique_ptr<City> city = city_with_empty_cells(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const CityTally counted = CityTally::count(*city);
    benchmark::DoNotOptimize(counted.population_growth());
  }
}

void homes_overlay(benchmark::State& state) {
  const std::unique_ptr<City> city = city_with_empty_cells(20);
  const CityArea view = view_of(state);
  for (auto _ : state) {
    const MapOverlay::Figures figures = MapOverlay::fullness(*city, view);
    benchmark::DoNotOptimize(figures.cells.data());
  }
}

void mines_overlay(benchmark::State& state) {
  const std::unique_ptr<City> city = city_with_empty_cells(20);
  const CityArea view = view_of(state);
  for (auto _ : state) {
    const MapOverlay::Figures figures = MapOverlay::earnings(*city, view);
    benchmark::DoNotOptimize(figures.cells.data());
  }
}

// The advisor's decision, with the tally it reads, looking for the builds that would help over
// the whole city (no terminal) or over the view of a terminal's size. The city's growth stops
// for the rule that makes the advisor look hardest: its budget lies idle, so every kind is
// looked for.
void advice(benchmark::State& state) {
  CityGenerator::Options options = full_city(SIDE);
  options.empty_percent = 20;
  options.budget = 1000003;
  options.turn = 4;
  const std::unique_ptr<City> city = CityGenerator::city(options);
  const std::vector<TurnFigures> idle{
      {1, 0, 1000000, 0}, {2, 0, 1000001, 1}, {3, 0, 1000002, 1}, {4, 0, 1000003, 1}};
  const City::NextTurn next{1, 1};
  const CityArea area = state.range(0) == 0 ? CityArea::whole(*city) : view_of(state);
  for (auto _ : state) {
    const CityAdvisor::Advice advised =
        CityAdvisor::advise(*city, CityTally::count(*city), next, idle, area);
    benchmark::DoNotOptimize(advised.reason);
  }
}

void terminals(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"rows", "columns"})->Args({24, 80})->Args({60, 240});
  benchmark->Unit(benchmark::kMicrosecond);
}

// A full city, one with a fifth of its cells empty, one with half of them (where nearly every
// empty cell has a neighbour, so that few are passed over), and one with none built.
BENCHMARK(best_cells)
    ->ArgName("empty")
    ->Arg(0)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(tally)->ArgName("empty")->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(build_overlay)->Apply(terminals);
BENCHMARK(advice)
    ->ArgNames({"rows", "columns"})
    ->Args({0, 0})
    ->Args({24, 80})
    ->Args({60, 240})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(homes_overlay)->Apply(terminals);
BENCHMARK(mines_overlay)->Apply(terminals);

}  // namespace
