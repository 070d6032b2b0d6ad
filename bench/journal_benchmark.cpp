// The journal's cost: a record written (without its flush to the disk) after an action on a
// 20 by 20 city; a turn of the full 1000 by 1000 city with its record and without; and the
// recovery of that city after 100 turns, from the journal's file to the city with its history.
// Then the same through the full screen, key by key: a build or a demolition of a 20 by 20
// city, `n` held on it (each turn flushed), a turn of the full city, and `r` at the start
// screen's offer of its 100 turns. The journal is written in the system's temporary folder, as
// a state folder.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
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
#include "ScreenGame.h"
#include "ScreenLayout.h"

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

// ----- Through the full screen.

void press_and_compose(ScreenGame& game, const ScreenKey& key) {
  game.press(key);
  const ScreenFrame frame = ScreenLayout::compose(game);
  benchmark::DoNotOptimize(frame.lines.data());
}

void found(ScreenGame& game, int size) {
  game.resize(24, 80);
  game.press(ScreenKey::typed("n"));
  for (const char c : std::to_string(size)) {
    game.press(ScreenKey::typed(std::string(1, c)));
  }
  game.press(ScreenKey::pressed(ScreenKey::ENTER));
}

CityKeeper::Keeping keeping_for(const BenchFolder& place, bool journaled) {
  return journaled ? CityKeeper::in_folder(place.path()) : CityKeeper::nowhere();
}

// A House built and demolished in turn on a 20 by 20 city, a key each, with the journal (range
// 1) or without (0): the difference is what a record costs a key.
void screen_build_20(benchmark::State& state) {
  BenchFolder place;
  ScreenGame game(std::nullopt, {}, keeping_for(place, state.range(0) == 1));
  found(game, 20);
  for (auto _ : state) {
    const bool empty = game.get_city()->is_empty_at(game.get_cursor());
    press_and_compose(game, ScreenKey::typed(empty ? "e" : "d"));
    // The budget pays for one House at a time: the build and its demolition are undone.
    if (!empty) {
      state.PauseTiming();
      game.press(ScreenKey::typed("u"));
      game.press(ScreenKey::typed("u"));
      state.ResumeTiming();
    }
  }
  if (game.message_is_refusal()) {
    state.SkipWithError(game.get_message().c_str());
  }
}

// `n` held on a 20 by 20 city: each turn a key, composed, with its record flushed to the disk
// before the next, as when the key repeats slower than the game plays.
void screen_held_turn_20(benchmark::State& state) {
  BenchFolder place;
  ScreenGame game(std::nullopt, {}, keeping_for(place, true));
  found(game, 20);
  for (auto _ : state) {
    press_and_compose(game, ScreenKey::typed("n"));
    (void)game.sync_journal(false);
  }
  state.counters["turns_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A turn of the full 1000 by 1000 city through the full screen, with the journal (range 1) or
// without (0).
void screen_turn_1000(benchmark::State& state) {
  BenchFolder place;
  const std::string file = place.path() + ".city";
  if (!CityGenerator::save_file(full_city(1000), file)) {
    state.SkipWithError("cannot write the city's file");
    return;
  }
  ScreenGame game(file, {}, keeping_for(place, state.range(0) == 1));
  std::filesystem::remove(file);
  game.resize(24, 80);
  if (game.get_city() == nullptr) {
    state.SkipWithError(game.get_message().c_str());
    return;
  }
  for (auto _ : state) {
    press_and_compose(game, ScreenKey::typed("n"));
  }
}

// A process that has ended: a child that has exited, as a game killed leaves in its journal.
ProcessIdentity ended_process() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  const Result<ProcessIdentity> ended = ProcessIdentity::of(child);
  ::waitpid(child, nullptr, 0);
  return ended ? ended.value() : ProcessIdentity{child, 0, {}};
}

CityKeeper::Keeping keeping_of_ended_game(const BenchFolder& place) {
  CityKeeper::Keeping keeping = CityKeeper::in_folder(place.path());
  keeping.game.process = ended_process();
  return keeping;
}

// The full city after 100 turns, killed: the next game's start screen offers it, and `r`
// recovers it, its history with it. Each game that recovers it is killed in turn.
void screen_recover_1000(benchmark::State& state) {
  BenchFolder place;
  const std::string file = place.path() + ".city";
  if (!CityGenerator::save_file(full_city(1000), file)) {
    state.SkipWithError("cannot write the city's file");
    return;
  }
  {
    ScreenGame killed(file, {}, keeping_of_ended_game(place));
    killed.resize(24, 80);
    for (int turn = 0; turn < 100; ++turn) {
      killed.press(ScreenKey::typed("n"));
    }
    (void)killed.sync_journal(false);
  }
  std::filesystem::remove(file);
  for (auto _ : state) {
    ScreenGame next(std::nullopt, {}, keeping_of_ended_game(place));
    next.resize(24, 80);
    if (next.get_mode() != ScreenGame::Mode::RECOVER) {
      state.SkipWithError("the killed game is not offered");
      return;
    }
    next.press(ScreenKey::typed("r"));
    benchmark::DoNotOptimize(next.get_city());
    state.PauseTiming();
    if (next.get_city() == nullptr || next.get_city()->get_turn() != 101) {
      state.SkipWithError(next.get_message().c_str());
      return;
    }
    (void)next.sync_journal(false);
    state.ResumeTiming();
  }
}

BENCHMARK(journal_record)->Unit(benchmark::kMicrosecond);
BENCHMARK(screen_build_20)->ArgName("journaled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(screen_held_turn_20)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(screen_turn_1000)->ArgName("journaled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(screen_recover_1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(journal_held_turn)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(journal_turn)->ArgName("journaled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(journal_recover)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
