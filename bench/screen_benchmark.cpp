// The full-screen game on the full 1000 by 1000 city: what a keypress costs, from the key to the
// composed screen, for a move of the cursor (scrolling the map as it goes, and working out the
// preview of the cell it reaches), a building built or demolished, a turn, and a turn undone; the
// same keys with an overlay on and off; the list of best cells; and the preview and the advisor's
// work alone. Drawing on the terminal is left out: curses sends only what changed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "BenchCities.h"
#include "CityAdvisor.h"
#include "CityHistory.h"
#include "CitySession.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"

namespace {

constexpr int SIDE = 1000;

// The game with the full city loaded (or the city given), on a terminal of the benchmark's size
// (rows, columns), or null once the benchmark is stopped with the reason.
std::unique_ptr<ScreenGame> full_city_game(benchmark::State& state,
                                           const CityGenerator::Options& city = full_city(SIDE)) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("city_screen_bench." + std::to_string(::getpid()) + ".txt");
  if (!CityGenerator::save_file(city, file.string())) {
    state.SkipWithError("cannot write the city's file");
    return nullptr;
  }
  auto game = std::make_unique<ScreenGame>(file.string());
  std::filesystem::remove(file);
  if (game->get_city() == nullptr) {
    state.SkipWithError(game->get_message().c_str());
    return nullptr;
  }
  game->resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  return game;
}

void press_and_compose(ScreenGame& game, const ScreenKey& key) {
  game.press(key);
  const ScreenFrame frame = ScreenLayout::compose(game);
  benchmark::DoNotOptimize(frame.lines.data());
}

// Across the map and back to its first column, a row further down each time: the view scrolls
// with every move once the cursor reaches its edge.
void move_across(benchmark::State& state, ScreenGame& game) {
  for (auto _ : state) {
    if (game.get_cursor().x == SIDE - 1) {
      press_and_compose(game, ScreenKey::pressed(ScreenKey::HOME));
      press_and_compose(game, ScreenKey::pressed(ScreenKey::DOWN));
    } else {
      press_and_compose(game, ScreenKey::pressed(ScreenKey::RIGHT));
    }
  }
}

void move_cursor(benchmark::State& state) {
  if (const std::unique_ptr<ScreenGame> game = full_city_game(state)) {
    move_across(state, *game);
  }
}

// Demolishing and building again at the cursor, one per iteration: each a change to the city,
// after which the status is brought up to date. A demolition refunds nothing: where the budget
// runs short, a turn unmeasured brings in the mines' revenue.
void build_and_demolish(benchmark::State& state, ScreenGame& game) {
  for (auto _ : state) {
    const bool empty = game.get_city()->is_empty_at(game.get_cursor());
    if (empty && !game.get_city()->can_construct(Building::HOUSE)) {
      state.PauseTiming();
      game.press(ScreenKey::typed("n"));
      state.ResumeTiming();
    }
    press_and_compose(game, ScreenKey::typed(empty ? "e" : "d"));
  }
  if (game.message_is_refusal()) {
    state.SkipWithError(game.get_message().c_str());
  }
}

void build_or_demolish(benchmark::State& state) {
  if (const std::unique_ptr<ScreenGame> game = full_city_game(state)) {
    build_and_demolish(state, *game);
  }
}

void next_turn(benchmark::State& state) {
  const std::unique_ptr<ScreenGame> game = full_city_game(state);
  if (!game) {
    return;
  }
  for (auto _ : state) {
    press_and_compose(*game, ScreenKey::typed("n"));
  }
}

// A turn taken back with `u`, each played again with `r` unmeasured before the next.
void undo_turn(benchmark::State& state) {
  const std::unique_ptr<ScreenGame> game = full_city_game(state);
  if (!game) {
    return;
  }
  press_and_compose(*game, ScreenKey::typed("n"));
  for (auto _ : state) {
    press_and_compose(*game, ScreenKey::typed("u"));
    state.PauseTiming();
    press_and_compose(*game, ScreenKey::typed("r"));
    state.ResumeTiming();
  }
  if (game->message_is_refusal()) {
    state.SkipWithError(game->get_message().c_str());
  }
}

// The preview of the panel, on its own: every action the cell allows tried on the city and taken
// back, as a keypress that moves the cursor works it out. At x 0, the corner, emptied first: a
// build of each kind; at x 1, a building: its demolition.
void preview(benchmark::State& state) {
  CitySession session;
  session.load(CityGenerator::city(full_city(SIDE)));
  if (!session.demolish_at({0, 0})) {
    state.SkipWithError("cannot empty the corner");
    return;
  }
  const Coordinates at{static_cast<int>(state.range(0)), 0};
  for (auto _ : state) {
    const CitySession::Preview seen = session.preview_at(at);
    benchmark::DoNotOptimize(seen.built.data());
  }
  // A preview that left the outlook unknown would cost less than one that works it out.
  const CitySession::Preview seen = session.preview_at(at);
  if (!(seen.on_building ? seen.demolished : seen.built.back()).outlook) {
    state.SkipWithError("the preview left the outlook unknown");
  }
}

// The keys the history will answer, on the city itself: a turn played through the history, and a
// turn undone, each with the outlook the status shows after it. Each is undone or done again,
// unmeasured, before the next.
void history_turn(benchmark::State& state) {
  const std::unique_ptr<City> city = CityGenerator::city(full_city(SIDE));
  CityHistory history(*city);
  for (auto _ : state) {
    history.move_to_next_turn();
    benchmark::DoNotOptimize(city->get_outlook());
    state.PauseTiming();
    history.undo();
    state.ResumeTiming();
  }
}

void undone_turn(benchmark::State& state) {
  const std::unique_ptr<City> city = CityGenerator::city(full_city(SIDE));
  CityHistory history(*city);
  history.move_to_next_turn();
  for (auto _ : state) {
    history.undo();
    benchmark::DoNotOptimize(city->get_outlook());
    state.PauseTiming();
    history.redo();
    state.ResumeTiming();
  }
}

// The history's own memory after ten turns of the full city, in MiB.
void history_of_ten_turns(benchmark::State& state) {
  const std::unique_ptr<City> city = CityGenerator::city(full_city(SIDE));
  CityHistory history(*city);
  for (auto _ : state) {
    for (int turn = 0; turn < 10; ++turn) {
      history.move_to_next_turn();
    }
  }
  state.counters["MiB"] = static_cast<double>(history.bytes()) / (1 << 20);
}

// The full city with a fifth of its cells left empty, so that a build's overlay has cells to
// show, and the game on it with the overlay of the benchmark's third argument on: as many
// presses of o (0 for none, 2 for a Hospital's gains, 7 for the homes, 8 for the mines).
std::unique_ptr<ScreenGame> overlaid_game(benchmark::State& state) {
  CityGenerator::Options city = full_city(SIDE);
  city.empty_percent = 20;
  std::unique_ptr<ScreenGame> game = full_city_game(state, city);
  if (game) {
    for (std::int64_t i = 0; i < state.range(2); ++i) {
      game->press(ScreenKey::typed("o"));
    }
  }
  return game;
}

// The keys of the benchmarks above, with an overlay on or off: moving the cursor (the view
// scrolling as it goes), a build or a demolition, and a turn.
void overlaid_move(benchmark::State& state) {
  if (const std::unique_ptr<ScreenGame> game = overlaid_game(state)) {
    move_across(state, *game);
  }
}

void overlaid_build_or_demolish(benchmark::State& state) {
  if (const std::unique_ptr<ScreenGame> game = overlaid_game(state)) {
    build_and_demolish(state, *game);
  }
}

void overlaid_turn(benchmark::State& state) {
  const std::unique_ptr<ScreenGame> game = overlaid_game(state);
  if (!game) {
    return;
  }
  for (auto _ : state) {
    press_and_compose(*game, ScreenKey::typed("n"));
  }
}

// The list of the best cells of the whole city, opened with b (and closed, unmeasured, with
// Esc); the third argument is the share of empty cells, in percent.
void best_cells_key(benchmark::State& state) {
  CityGenerator::Options city = full_city(SIDE);
  city.empty_percent = static_cast<int>(state.range(2));
  const std::unique_ptr<ScreenGame> game = full_city_game(state, city);
  if (!game) {
    return;
  }
  for (auto _ : state) {
    press_and_compose(*game, ScreenKey::typed("b"));
    state.PauseTiming();
    game->press(ScreenKey::pressed(ScreenKey::ESCAPE));
    state.ResumeTiming();
  }
}

// The advisor's work after a change to the city, as the screen does it once for each on a city
// this large: the sums from the running totals, and why growth stopped; the build that would
// help is left to the list of best cells. The full city's growth has stopped (its inhabitants
// use up far more than its health buildings add), so the advisor speaks.
void advice_after_a_change(benchmark::State& state) {
  CitySession session;
  session.load(CityGenerator::city(full_city(SIDE)));
  for (auto _ : state) {
    const CityAdvisor::Advice advice = session.advice(std::nullopt);
    benchmark::DoNotOptimize(advice.reason);
  }
  if (session.advice(std::nullopt).reason == CityAdvisor::Reason::NONE) {
    state.SkipWithError("the advisor has nothing to say on this city");
  }
}

// An 80 by 24 terminal, and a large one.
void terminals(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"rows", "columns"})->Args({24, 80})->Args({60, 240});
  benchmark->Unit(benchmark::kMicrosecond);
}

// Each terminal with no overlay, a Hospital's gains, the homes and the mines.
void overlaid_terminals(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"rows", "columns", "overlay"});
  for (const auto& [rows, columns] : {std::pair{24, 80}, std::pair{60, 240}}) {
    for (const int overlay : {0, 2, 7, 8}) {
      benchmark->Args({rows, columns, overlay});
    }
  }
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(move_cursor)->Apply(terminals);
BENCHMARK(build_or_demolish)->Apply(terminals);
BENCHMARK(next_turn)->Apply(terminals);
BENCHMARK(undo_turn)->Apply(terminals);
BENCHMARK(overlaid_move)->Apply(overlaid_terminals);
BENCHMARK(overlaid_build_or_demolish)->Apply(overlaid_terminals);
BENCHMARK(overlaid_turn)->Apply(overlaid_terminals);
BENCHMARK(best_cells_key)
    ->ArgNames({"rows", "columns", "empty"})
    ->Args({24, 80, 0})
    ->Args({24, 80, 20})
    ->Args({60, 240, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(advice_after_a_change)->Unit(benchmark::kMicrosecond);
BENCHMARK(preview)->ArgName("x")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(history_turn)->Unit(benchmark::kMicrosecond);
BENCHMARK(undone_turn)->Unit(benchmark::kMicrosecond);
BENCHMARK(history_of_ten_turns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
