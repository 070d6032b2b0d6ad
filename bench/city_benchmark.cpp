// Load, turn, status figures and save of full cities of 100, 300 and 1000 cells a side.
// Every figure is wall-clock time; "per_cell" is the time divided by the number of cells, so a
// cost linear in the city's size shows as the same per_cell at every size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchCities.h"
#include "SaveFile.h"

namespace {

// A folder of its own for the files the benchmarks read and write, removed at exit. Each
// city's file is written once, on first use.
class Workspace {
 public:
  static Workspace& get() {
    static Workspace workspace;
    return workspace;
  }

  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The full city of this side as a save file; empty when it could not be written.
  std::string city_file(int grid_size) {
    auto known = files.find(grid_size);
    if (known == files.end()) {
      std::string name = path("city_" + std::to_string(grid_size) + ".txt");
      if (!CityGenerator::save_file(full_city(grid_size), name)) {
        name.clear();
      }
      known = files.emplace(grid_size, name).first;
    }
    return known->second;
  }

  std::string path(const std::string& name) const { return (folder / name).string(); }

 private:
  Workspace()
      : folder(std::filesystem::temp_directory_path() /
               ("city_bench." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
  }

  std::filesystem::path folder;
  std::map<int, std::string> files;
};

int side(const benchmark::State& state) {
  return static_cast<int>(state.range(0));
}

// Loads the full city of the benchmark's side, or stops the benchmark with an error.
std::unique_ptr<City> load_full_city(benchmark::State& state) {
  const std::string file = Workspace::get().city_file(side(state));
  Result<std::unique_ptr<City>> loaded = SaveFile::load(file);
  if (!loaded) {
    state.SkipWithError(("cannot load " + file + ": " + loaded.error()).c_str());
    return nullptr;
  }
  return std::move(loaded).value();
}

void count_cells(benchmark::State& state) {
  const auto cells = static_cast<std::int64_t>(side(state)) * side(state);
  state.SetItemsProcessed(state.iterations() * cells);
  // Cells per second, inverted: seconds per cell.
  state.counters["per_cell"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void load(benchmark::State& state) {
  const std::string file = Workspace::get().city_file(side(state));
  if (file.empty()) {
    state.SkipWithError("cannot write the city's file");
    return;
  }
  for (auto _ : state) {
    Result<std::unique_ptr<City>> loaded = SaveFile::load(file);
    if (!loaded) {
      state.SkipWithError(("cannot load " + file + ": " + loaded.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(loaded.value().get());
    // Tearing the city down belongs to quitting, not to loading.
    state.PauseTiming();
    loaded.value().reset();
    state.ResumeTiming();
  }
  count_cells(state);
}

void turn(benchmark::State& state) {
  std::unique_ptr<City> city = load_full_city(state);
  if (!city) {
    return;
  }
  for (auto _ : state) {
    city->move_to_next_turn();
  }
  benchmark::DoNotOptimize(city->get_budget());
  count_cells(state);
}

// The seven figures of the status display.
void status(benchmark::State& state) {
  std::unique_ptr<City> city = load_full_city(state);
  if (!city) {
    return;
  }
  for (auto _ : state) {
    // As the status display reads them: the outlook in one pass, the rest kept by the city.
    const City::Outlook outlook = city->get_outlook();
    std::int64_t figures = std::int64_t{city->get_turn()} + city->get_budget() + outlook.revenue +
                           city->get_max_population() + city->get_population() +
                           outlook.population_growth + city->get_population_growth_rate();
    benchmark::DoNotOptimize(figures);
  }
  count_cells(state);
}

// Writing the file, including its way to the disk (fsync) and the rename over the old one.
void save(benchmark::State& state) {
  std::unique_ptr<City> city = load_full_city(state);
  if (!city) {
    return;
  }
  const std::string file = Workspace::get().path("saved_" + std::to_string(side(state)) + ".txt");
  for (auto _ : state) {
    if (const Result<void> saved = SaveFile::save(*city, file); !saved) {
      state.SkipWithError(("cannot save to " + file + ": " + saved.error()).c_str());
      break;
    }
  }
  count_cells(state);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("side")->Arg(100)->Arg(300)->Arg(1000);
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(load)->Apply(sizes);
BENCHMARK(turn)->Apply(sizes);
BENCHMARK(status)->Apply(sizes);
BENCHMARK(save)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
