// Load, turn, status figures, save and undo of full cities of 100, 300 and 1000 cells a side, by
// the game and by the yardstick that does the same work on plain arrays (FlatCity, the "flat_"
// benchmarks). Every figure is wall-clock time; "per_cell" is the time divided by the number of
// cells, so a cost linear in the city's size shows as the same per_cell at every size. The run
// ends with the game's CPU times against the yardstick's, side by side.
//
// The memory of the largest city comes last: what the loaded city takes, and what its history
// takes after ten turns and after a hundred. A saved city named on the command line after the
// benchmark's options (bench_city [OPTIONS] [CITY_FILE]) is played there instead of the full
// city, e.g. a busy one whose homes change every turn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchCities.h"
#include "CityHistory.h"
#include "FlatCity.h"
#include "SaveFile.h"
#include "YardstickCheck.h"

namespace {

// The saved city that the memory benchmarks play, when the command line names one.
std::string city_to_play;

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

// Loads the city saved in the file, or stops the benchmark with an error.
std::unique_ptr<City> load_or_skip(benchmark::State& state, const std::string& file) {
  Result<std::unique_ptr<City>> loaded = SaveFile::load(file);
  if (!loaded) {
    state.SkipWithError(("cannot load " + file + ": " + loaded.error()).c_str());
    return nullptr;
  }
  return std::move(loaded).value();
}

// Loads the full city of the benchmark's side, or stops the benchmark with an error.
std::unique_ptr<City> load_full_city(benchmark::State& state) {
  return load_or_skip(state, Workspace::get().city_file(side(state)));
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

// The yardstick's city of the benchmark's side, loaded, or nothing after stopping the benchmark.
std::unique_ptr<FlatCity> load_flat_city(benchmark::State& state) {
  const std::string file = Workspace::get().city_file(side(state));
  auto city = std::make_unique<FlatCity>();
  if (const std::string error = city->load(file); !error.empty()) {
    state.SkipWithError(("cannot load " + file + ": " + error).c_str());
    return nullptr;
  }
  return city;
}

void flat_load(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<FlatCity> city = load_flat_city(state);
    if (!city) {
      break;
    }
    benchmark::DoNotOptimize(city.get());
    state.PauseTiming();
    city.reset();
    state.ResumeTiming();
  }
  count_cells(state);
}

void flat_turn(benchmark::State& state) {
  std::unique_ptr<FlatCity> city = load_flat_city(state);
  if (!city) {
    return;
  }
  for (auto _ : state) {
    city->move_to_next_turn();
  }
  benchmark::DoNotOptimize(city->status().budget);
  count_cells(state);
}

// Before measuring, plays three turns on the game and on the yardstick and compares their status
// figures: a yardstick that does less than the game would flatter it.
void flat_status(benchmark::State& state) {
  std::unique_ptr<City> game = load_full_city(state);
  std::unique_ptr<FlatCity> city = load_flat_city(state);
  if (!game || !city) {
    return;
  }
  if (const std::string differ = yardstick_differs(*game, *city, 3); !differ.empty()) {
    state.SkipWithError(differ.c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(city->status());
  }
  count_cells(state);
}

void flat_save(benchmark::State& state) {
  std::unique_ptr<FlatCity> city = load_flat_city(state);
  if (!city) {
    return;
  }
  const std::string file = Workspace::get().path("flat_" + std::to_string(side(state)) + ".txt");
  for (auto _ : state) {
    if (const std::string error = city->save(file); !error.empty()) {
      state.SkipWithError(("cannot save to " + file + ": " + error).c_str());
      break;
    }
  }
  count_cells(state);
}

// A turn taken back through the history, each played again, unmeasured, before the next.
void undo(benchmark::State& state) {
  std::unique_ptr<City> city = load_full_city(state);
  if (!city) {
    return;
  }
  CityHistory history(*city);
  for (auto _ : state) {
    state.PauseTiming();
    history.move_to_next_turn();
    state.ResumeTiming();
    if (!history.undo()) {
      state.SkipWithError("no turn to undo");
      break;
    }
  }
  count_cells(state);
}

// The memory of the process that its pages in memory take now, in bytes; 0 when unknown.
double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  if (!(statm >> size >> resident)) {
    return 0;
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

constexpr double MIB = 1 << 20;

// The city the memory benchmarks play: the one named on the command line, or the full city of
// the side.
std::unique_ptr<City> city_to_measure(benchmark::State& state) {
  return city_to_play.empty() ? load_full_city(state) : load_or_skip(state, city_to_play);
}

// What the loaded city adds to the process's memory, in all and for each cell: almost all of it
// is its buildings.
void city_memory(benchmark::State& state) {
  double added = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    const double before = resident_bytes();
    std::unique_ptr<City> city = city_to_measure(state);
    if (!city) {
      return;
    }
    added = resident_bytes() - before;
    cells = static_cast<std::size_t>(city->get_grid_size()) * city->get_grid_size();
    state.PauseTiming();
    city.reset();
    state.ResumeTiming();
  }
  state.counters["MiB"] = added / MIB;
  state.counters["bytes_a_cell"] = added / static_cast<double>(cells);
}

// Turns played through the history: its own memory after ten and after a hundred, and what the
// city and its history add to the process's memory at the end.
void history_memory(benchmark::State& state) {
  for (auto _ : state) {
    const double before = resident_bytes();
    std::unique_ptr<City> city = city_to_measure(state);
    if (!city) {
      return;
    }
    CityHistory history(*city);
    for (int turn = 1; turn <= 100; ++turn) {
      history.move_to_next_turn();
      if (turn == 10) {
        state.counters["ten_turns_MiB"] = static_cast<double>(history.bytes()) / MIB;
      }
    }
    state.counters["hundred_turns_MiB"] = static_cast<double>(history.bytes()) / MIB;
    state.counters["with_city_MiB"] = (resident_bytes() - before) / MIB;
  }
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("side")->Arg(100)->Arg(300)->Arg(1000);
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Each of the game's benchmarks, then the yardstick's for the same work.
BENCHMARK(load)->Apply(sizes);
BENCHMARK(flat_load)->Apply(sizes);
BENCHMARK(turn)->Apply(sizes);
BENCHMARK(flat_turn)->Apply(sizes);
BENCHMARK(status)->Apply(sizes);
BENCHMARK(flat_status)->Apply(sizes);
BENCHMARK(save)->Apply(sizes);
BENCHMARK(flat_save)->Apply(sizes);
BENCHMARK(undo)->Apply(sizes);
BENCHMARK(city_memory)->Arg(1000)->ArgName("side")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(history_memory)->Arg(1000)->ArgName("side")->Unit(benchmark::kMillisecond)->Iterations(1);

// The usual report, then each of the game's times against the yardstick's for the same work
// and side (with repetitions, their medians). CPU time, which other programs on a shared
// machine disturb less than the wall clock; for a save, it leaves out the wait for the disk.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  explicit SideBySideReporter(bool colour)
      : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median)) {
        const Name name{run.run_name.function_name, run.run_name.args};
        if (!times.contains(name)) {
          order.push_back(name);
        }
        Time& time = times[name];
        if (median || !time.median) {
          time = {run.GetAdjustedCPUTime(), benchmark::GetTimeUnitString(run.time_unit), median};
        }
      }
    }
  }

  void Finalize() override {
    std::FILE* out = stdout;
    bool header = false;
    for (const Name& name : order) {
      const Time& game = times[name];
      const auto flat = times.find({"flat_" + name.first, name.second});
      if (flat == times.end()) {
        continue;
      }
      if (!header) {
        std::fprintf(out, "\nThe game against flat arrays doing the same work (CPU time):\n");
        header = true;
      }
      const std::string label = name.first + "/" + name.second;
      std::fprintf(out, "%-16s %10.3f %s against %10.3f %s: %5.2fx\n", label.c_str(), game.value,
                   game.unit.c_str(), flat->second.value, flat->second.unit.c_str(),
                   game.value / flat->second.value);
    }
    std::fflush(out);
    ConsoleReporter::Finalize();
  }

 private:
  struct Time {
    double value = 0;
    std::string unit;
    bool median = false;
  };
  // A benchmark and its arguments, e.g. {"load", "side:1000"}.
  using Name = std::pair<std::string, std::string>;
  std::map<Name, Time> times;
  std::vector<Name> order;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc == 2 && argv[1][0] != '-') {
    city_to_play = argv[1];
    --argc;
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  SideBySideReporter reporter(::isatty(STDOUT_FILENO) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
