// Games killed (SIGKILL) at random moments, as the out-of-memory killer or a power cut would end
// them: the next game recovers each one to its last finished action, and what it recovers is the
// city that the console saves after those same actions. A game killed with nothing after its last
// save has nothing to recover, and its file, loaded with its story, is that city.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildingKind.h"
#include "CityKeeper.h"
#include "CitySession.h"
#include "GameEngine.h"
#include "SaveFile.h"
#include "TempDir.h"

namespace {

// One step of a game, as the full screen plays it.
struct Step {
  enum Kind { BUILD, DEMOLISH, TURN, UNDO, REDO, SAVE } kind;
  Building::Type type = Building::HOUSE;
  Coordinates at{0, 0};
};

// A step that changes the city, as the console plays it: what the city's current state is
// made of, once undos and redos have had their way.
struct Done {
  Step::Kind kind;
  Building::Type type;
  Coordinates at;
};

struct Game {
  std::vector<Step> steps;
  // The city after each number of steps, and the console's commands that make it.
  std::vector<std::string> texts;
  std::vector<std::vector<Done>> paths;
  // Whether anything was left unsaved after each number of steps.
  std::vector<bool> unsaved;
};

constexpr int GRID_SIZE = 10;

// A random game that the session accepts step by step, with the city after each step.
Game random_game(std::uint32_t seed, int length) {
  std::mt19937 random(seed);
  const auto pick = [&random](int below) {
    return static_cast<int>(random() % static_cast<std::uint32_t>(below));
  };
  Game game;
  CitySession session;
  session.found(GRID_SIZE);
  std::vector<Done> done;
  std::vector<Done> undone;
  game.texts.push_back(SaveFile::text(session.city()));
  game.paths.push_back(done);
  game.unsaved.push_back(false);
  while (static_cast<int>(game.steps.size()) < length) {
    Step step{static_cast<Step::Kind>(pick(12) % 6)};
    step.type = BuildingKind::ALL[static_cast<std::size_t>(pick(6))].type;
    step.at = {pick(GRID_SIZE), pick(GRID_SIZE)};
    bool taken = false;
    switch (step.kind) {
      case Step::BUILD:
        taken = session.construct_at(step.type, step.at);
        break;
      case Step::DEMOLISH:
        taken = session.demolish_at(step.at);
        break;
      case Step::TURN:
        (void)session.next_turn();
        taken = true;
        break;
      case Step::UNDO:
        taken = session.undo().has_value();
        if (taken) {
          undone.push_back(done.back());
          done.pop_back();
        }
        break;
      case Step::REDO:
        taken = session.redo().has_value();
        if (taken) {
          done.push_back(undone.back());
          undone.pop_back();
        }
        break;
      case Step::SAVE:
        taken = pick(3) == 0;  // saves are rarer than the rest
        if (taken) {
          session.saved();
        }
        break;
    }
    if (!taken) {
      continue;
    }
    if (step.kind == Step::BUILD || step.kind == Step::DEMOLISH || step.kind == Step::TURN) {
      done.push_back({step.kind, step.type, step.at});
      undone.clear();
    }
    game.steps.push_back(step);
    game.texts.push_back(SaveFile::text(session.city()));
    game.paths.push_back(done);
    game.unsaved.push_back(session.has_unsaved_changes());
  }
  return game;
}

// What the console saves after the steps that made the city.
std::string console_save(const std::vector<Done>& path, const std::string& file) {
  std::ostringstream script;
  script << "1\n" << GRID_SIZE << "\n";
  for (const Done& done : path) {
    switch (done.kind) {
      case Step::BUILD:
        script << "1\n" << done.type << "\n" << done.at.x << ' ' << done.at.y << "\n";
        break;
      case Step::DEMOLISH:
        script << "2\n" << done.at.x << ' ' << done.at.y << "\n";
        break;
      default:
        script << "7\n";
        break;
    }
  }
  script << "8\n" << file << "\n9\n";
  std::istringstream in(script.str());
  std::ostringstream out;
  GameEngine(Console{in, out}).run();
  return read_file(file);
}

// Plays the game's steps through a keeper of the state folder, as the full screen does, and
// tells the parent after each one, until it is killed.
[[noreturn]] void play_until_killed(const Game& game, const std::string& state,
                                    const std::string& file, int progress) {
  CityKeeper keeper(CityKeeper::in_folder(state));
  CitySession session;
  keeper.found(GRID_SIZE, session);
  for (std::size_t i = 0; i < game.steps.size(); ++i) {
    const Step& step = game.steps[i];
    switch (step.kind) {
      case Step::BUILD:
        (void)session.construct_at(step.type, step.at);
        keeper.built(session, step.type, step.at);
        break;
      case Step::DEMOLISH:
        (void)session.demolish_at(step.at);
        keeper.demolished(session, step.at);
        break;
      case Step::TURN:
        (void)session.next_turn();
        keeper.turned(session);
        break;
      case Step::UNDO:
        (void)session.undo();
        keeper.undone(session);
        break;
      case Step::REDO:
        (void)session.redo();
        keeper.redone(session);
        break;
      case Step::SAVE:
        (void)keeper.save(file, session);
        break;
    }
    // The flush before a wait for a key, now and then, as a player pauses.
    keeper.sync_if_due(i % 7 != 0);
    const int finished = static_cast<int>(i) + 1;
    if (::write(progress, &finished, sizeof finished) != sizeof finished) {
      ::_exit(1);
    }
  }
  while (true) {
    ::pause();
  }
}

TEST(JournalKillTest, AKilledGameIsRecoveredToItsLastFinishedAction) {
  constexpr int GAMES = 40;
  int recovered = 0;
  int saved_whole = 0;
  int under_way = 0;
  std::mt19937 random(2024);
  for (int number = 0; number < GAMES; ++number) {
    SCOPED_TRACE("game " + std::to_string(number));
    TempDir dir;
    const std::string state = (dir.path() / "state").string();
    const std::string file = dir.file("a.sav");
    const Game game = random_game(static_cast<std::uint32_t>(number) + 1, 120);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(channel[0]);
      play_until_killed(game, state, file, channel[1]);
    }
    ::close(channel[1]);
    // Killed once it has finished some steps, at a moment a little after.
    const int kill_after = static_cast<int>(random() % game.steps.size());
    int finished = 0;
    while (finished<kill_after&& ::read(channel[0], &finished, sizeof finished)> 0) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    int last = finished;
    while (::read(channel[0], &last, sizeof last) == sizeof last) {
      finished = last;
    }
    ::close(channel[0]);

    // The next game: what it offers, recovered.
    CityKeeper next(CityKeeper::in_folder(state));
    CitySession session;
    if (next.offers().empty()) {
      // Nothing after the last save: the file, with its story, is the city.
      ASSERT_TRUE(next.load(file, session));
      ++saved_whole;
    } else {
      ASSERT_EQ(next.offers().size(), 1u);
      ASSERT_TRUE(next.recover(next.offers().front(), session));
      ++recovered;
    }
    const std::string text = SaveFile::text(session.city());
    // The steps it came to: those finished, or the one under way when the kill came.
    auto steps = static_cast<std::size_t>(finished);
    if (text != game.texts[steps] && steps + 1 < game.texts.size() &&
        text == game.texts[steps + 1]) {
      ++steps;
      ++under_way;
    }
    ASSERT_EQ(text, game.texts[steps]) << "after " << finished << " finished steps";
    EXPECT_EQ(session.has_unsaved_changes(), game.unsaved[steps]);
    EXPECT_EQ(text, console_save(game.paths[steps], dir.file("console.sav")));
    next.finish();
  }
  std::cout << "killed games: " << GAMES << ", recovered from their journal: " << recovered
            << ", with nothing after their last save: " << saved_whole
            << "; of them, killed with a step written but not yet told: " << under_way << "\n";
  EXPECT_GT(recovered, GAMES / 2);
}

}  // namespace
