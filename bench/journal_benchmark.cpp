// The journal's cost: a record written (without its flush to the disk) after an action on a
// 20 by 20 city; a turn of the full 1000 by 1000 city with its record and without; and the
// recovery of that city after 100 turns, from the journal's file to the city with its history.
// The journal is written in the system's temporary folder, as a state folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchCities.h"
#include "City.h"
#include "CityJournal.h"
#include "CityKeeper.h"
#include "CitySession.h"
#include "JournalReplay.h"
#include "ProcessIdentity.h"
#include "Recovery.h"
#include "SaveFile.h"

namespace {

namespace fs = std::filesystem;

// A state folder of its own for one benchmark, removed after it.
class BenchFolder {
 public:
  BenchFolder()
      : path_(fs::temp_directory_path() / ("city_journal_bench." + std::to_string(::getpid()) +
                                           "." + std::to_string(++count_))) {}
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }
  std::optional<StateFolder> open(benchmark::State& state) const {
    Result<StateFolder> folder = StateFolder::open(path_.string());
    if (!folder) {
      state.SkipWithError(("cannot make the state folder: " + folder.error()).c_str());
      return std::nullopt;
    }
    return std::move(folder).value();
  }

 private:
  static inline int count_ = 0;
  fs::path path_;
};

JournalRecord::Game this_game() {
  return {ProcessIdentity::of_self().value(), 0};
}

// A build or a demolition on a 20 by 20 city, then its record: the record alone is measured.
void journal_record(benchmark::State& state) {
  BenchFolder place;
  std::optional<StateFolder> folder = place.open(state);
  if (!folder) {
    return;
  }
  CityJournal journal(*folder, this_game());
  CitySession session;
  session.found(20);
  if (!journal.begin(std::vector<JournalRecord::Any>{
          JournalRecord::Founded{20, JournalReplay::after_of(session.city())}})) {
    state.SkipWithError("cannot begin the journal");
    return;
  }
  session.saved();
  int cell = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Coordinates at{cell % 20, cell / 20 % 20};
    ++cell;
    JournalRecord::Any record;
    if (session.city().get_kind_at(at) == nullptr && session.construct_at(Building::HOUSE, at)) {
      record = JournalRecord::Built{Building::HOUSE, at, JournalReplay::after_of(session.city())};
    } else {
      (void)session.demolish_at(at);
      record = JournalRecord::Demolished{at, JournalReplay::after_of(session.city())};
    }
    state.ResumeTiming();
    if (!journal.record(record)) {
      state.SkipWithError("cannot write a record");
      return;
    }
  }
  // A flush a second, as the game makes under a stream of keys, kept out of the figure.
  (void)journal.sync();
}

// A turn of the full city through the session, with its record (range 1) or without (range 0).
void journal_turn(benchmark::State& state) {
  BenchFolder place;
  std::optional<StateFolder> folder = place.open(state);
  if (!folder) {
    return;
  }
  const bool journaled = state.range(0) == 1;
  CityJournal journal(*folder, this_game());
  CitySession session;
  const std::string text = CityGenerator::save_text(full_city(1000));
  session.load(SaveFile::read_text(text).value());
  if (journaled && !journal.begin(std::vector<JournalRecord::Any>{JournalRecord::Loaded{
                       text, {}, true, {}, JournalReplay::after_of(session.city())}})) {
    state.SkipWithError("cannot begin the journal");
    return;
  }
  for (auto _ : state) {
    (void)session.next_turn();
    if (journaled &&
        !journal.record(JournalRecord::Turned{JournalReplay::after_of(session.city())})) {
      state.SkipWithError("cannot write a record");
      return;
    }
  }
}

// The journal of 100 turns of the full city, from its file to the session that stands where the
// game stood, its history and chart with it.
void journal_recover(benchmark::State& state) {
  BenchFolder place;
  std::optional<StateFolder> folder = place.open(state);
  if (!folder) {
    return;
  }
  std::string name;
  {
    CityJournal journal(*folder, this_game());
    CitySession session;
    const std::string text = CityGenerator::save_text(full_city(1000));
    session.load(SaveFile::read_text(text).value());
    (void)journal.begin(std::vector<JournalRecord::Any>{
        JournalRecord::Loaded{text, {}, true, {}, JournalReplay::after_of(session.city())}});
    for (int turn = 0; turn < 100; ++turn) {
      (void)session.next_turn();
      (void)journal.record(JournalRecord::Turned{JournalReplay::after_of(session.city())});
    }
    (void)journal.sync();
    name = journal.name();
  }
  for (auto _ : state) {
    CitySession session;
    JournalReplay replay(session);
    const Result<std::vector<JournalRecord::Any>> records = Recovery::records_of(*folder, name);
    if (!records) {
      state.SkipWithError(records.error().c_str());
      return;
    }
    for (const JournalRecord::Any& record : records.value()) {
      if (!replay.apply(record)) {
        state.SkipWithError(replay.stopped()->c_str());
        return;
      }
    }
    benchmark::DoNotOptimize(session.city().get_turn());
    state.counters["turns"] = static_cast<double>(replay.actions());
  }
}

// Holding `n` on a 20 by 20 city: each turn with its record and a flush to the disk, as when the
// key repeats slower than the game plays and the game waits between two.
void journal_held_turn(benchmark::State& state) {
  BenchFolder place;
  const CityKeeper::Keeping keeping = CityKeeper::in_folder(place.path());
  if (!keeping.folder) {
    state.SkipWithError(keeping.folder_failure->c_str());
    return;
  }
  CityKeeper keeper(CityKeeper::in_folder(place.path()));
  CitySession session;
  keeper.found(20, session);
  for (auto _ : state) {
    (void)session.next_turn();
    keeper.turned(session);
    keeper.sync_if_due(false);
  }
  state.counters["turns_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  keeper.finish();
}

BENCHMARK(journal_record)->Unit(benchmark::kMicrosecond);
BENCHMARK(journal_held_turn)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(journal_turn)->ArgName("journaled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(journal_recover)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
