// Random games of the full screen killed (SIGKILL) at random moments, as the out-of-memory
// killer or a power cut would end them: the next game recovers each one to its last finished
// key, and what it recovers is the city that the console saves after the same actions. A game
// killed with nothing after its last save has nothing to recover: its file, loaded with its
// story, is that city.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildingKind.h"
#include "GameEngine.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "ScreenKeys.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Key = ScreenKey;

constexpr int GRID_SIZE = 10;

// A step that changes the city, as the console plays it.
struct Done {
  enum Kind { BUILD, DEMOLISH, TURN } kind;
  Building::Type type = Building::HOUSE;
  Coordinates at{0, 0};
};

// A random game: its keys, and after each number of them the city, whether it had unsaved
// changes, and the steps that made the city as the console would take them.
struct Game {
  std::vector<Key> keys;
  std::vector<std::string> texts;
  std::vector<bool> unsaved;
  std::vector<std::vector<Done>> paths;
};

// Runs `work` with the current folder set to `folder`.
template <typename Work>
void in_folder(const fs::path& folder, Work work) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  work();
  fs::current_path(before);
}

std::vector<Key> founding_keys() {
  return {Key::typed("n"), Key::typed("1"), Key::typed("0"), Key::pressed(Key::ENTER)};
}

// Plays random keys on a game without a journal, in the current folder, and notes what each did.
Game random_game(std::uint32_t seed, int length) {
  std::mt19937 random(seed);
  const std::string letters = "ecshgadnnnuurw";
  const Key::Code moves[] = {Key::LEFT, Key::RIGHT, Key::UP, Key::DOWN};
  Game game;
  ScreenGame model(std::nullopt);
  model.resize(24, 80);
  for (const Key& key : founding_keys()) {
    model.press(key);
  }
  std::vector<Done> done;
  std::vector<Done> undone;
  game.texts.push_back(SaveFile::text(*model.get_city()));
  game.unsaved.push_back(false);
  game.paths.push_back(done);
  bool saved_once = false;
  while (static_cast<int>(game.keys.size()) < length) {
    std::vector<Key> step;
    const char letter = letters[random() % letters.size()];
    if (random() % 3 == 0) {
      step.push_back(Key::pressed(moves[random() % 4]));
    } else if (letter == 'w') {
      step.push_back(Key::typed("w"));
      if (!saved_once) {
        for (const char c : std::string("a.sav")) {
          step.push_back(Key::typed(std::string(1, c)));
        }
        saved_once = true;
      }
      step.push_back(Key::pressed(Key::ENTER));
    } else {
      step.push_back(Key::typed(std::string(1, letter)));
    }
    for (const Key& key : step) {
      const std::string before = SaveFile::text(*model.get_city());
      const Coordinates at = model.get_cursor();
      model.press(key);
      const std::string after = SaveFile::text(*model.get_city());
      if (after != before && key.code == Key::TEXT) {
        const char pressed = key.text[0];
        if (pressed == 'u') {
          undone.push_back(done.back());
          done.pop_back();
        } else if (pressed == 'r') {
          done.push_back(undone.back());
          undone.pop_back();
        } else {
          Done made{pressed == 'n' ? Done::TURN : pressed == 'd' ? Done::DEMOLISH : Done::BUILD};
          made.at = at;
          if (const BuildingKind* kind = ScreenKeys::kind_of(key)) {
            made.type = kind->type;
          }
          done.push_back(made);
          undone.clear();
        }
      }
      game.keys.push_back(key);
      game.texts.push_back(after);
      game.unsaved.push_back(model.has_unsaved_changes());
      game.paths.push_back(done);
    }
  }
  return game;
}

// What the console saves after the steps that made the city.
std::string console_save(const std::vector<Done>& path, const std::string& file) {
  std::ostringstream script;
  script << "1\n" << GRID_SIZE << "\n";
  for (const Done& done : path) {
    switch (done.kind) {
      case Done::BUILD:
        script << "1\n" << done.type << "\n" << done.at.x << ' ' << done.at.y << "\n";
        break;
      case Done::DEMOLISH:
        script << "2\n" << done.at.x << ' ' << done.at.y << "\n";
        break;
      case Done::TURN:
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

// Plays the keys on a full screen that keeps its journal, as the terminal plays them, the
// journal flushed before each wait and, now and then, only under a stream of keys; tells the
// parent after each key, until it is killed.
[[noreturn]] void play_until_killed(const Game& game, const std::string& state, int progress) {
  ScreenGame screen(std::nullopt, {}, CityKeeper::in_folder(state));
  screen.resize(24, 80);
  for (const Key& key : founding_keys()) {
    screen.press(key);
  }
  for (std::size_t i = 0; i < game.keys.size(); ++i) {
    screen.press(game.keys[i]);
    (void)screen.sync_journal(i % 7 != 0);
    const int finished = static_cast<int>(i) + 1;
    if (::write(progress, &finished, sizeof finished) != sizeof finished) {
      ::_exit(1);
    }
  }
  while (true) {
    ::pause();
  }
}

TEST(JournalKillTest, AKilledScreenGameIsRecoveredToItsLastFinishedKey) {
  constexpr int GAMES = 100;
  int recovered = 0;
  int saved_whole = 0;
  int under_way = 0;
  std::mt19937 random(2024);
  for (int number = 0; number < GAMES; ++number) {
    SCOPED_TRACE("game " + std::to_string(number));
    TempDir dir;
    fs::create_directory(dir.path() / "model");
    fs::create_directory(dir.path() / "game");
    const std::string state = (dir.path() / "state").string();
    Game game;
    in_folder(dir.path() / "model",
              [&] { game = random_game(static_cast<std::uint32_t>(number) + 1, 150); });
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(channel[0]);
      fs::current_path(dir.path() / "game");
      play_until_killed(game, state, channel[1]);
    }
    ::close(channel[1]);
    // Killed once it has finished some keys, at a moment a little after.
    const int kill_after = static_cast<int>(random() % game.keys.size());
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

    // The next game, in the killed one's folder: what it offers, recovered.
    std::string text;
    bool unsaved = false;
    in_folder(dir.path() / "game", [&] {
      ScreenGame next(std::nullopt, {}, CityKeeper::in_folder(state));
      next.resize(24, 80);
      if (next.get_mode() == ScreenGame::Mode::RECOVER) {
        next.press(Key::typed("r"));
        ++recovered;
      } else if (fs::exists("a.sav")) {
        // Nothing after the last save: the file, with its story, is the city.
        for (const char c : std::string("la.sav")) {
          next.press(Key::typed(std::string(1, c)));
        }
        next.press(Key::pressed(Key::ENTER));
        ++saved_whole;
      } else {
        // Killed before any action: the new city it had is any new city.
        for (const Key& key : founding_keys()) {
          next.press(key);
        }
        ++saved_whole;
      }
      ASSERT_NE(next.get_city(), nullptr) << next.get_message();
      text = SaveFile::text(*next.get_city());
      unsaved = next.has_unsaved_changes();
    });
    // The keys it came to: those finished, or one more, under way when the kill came (a save
    // whose record was written changes the mark, not the city).
    auto keys = static_cast<std::size_t>(finished);
    const auto came_to = [&](std::size_t count) {
      return count < game.texts.size() && text == game.texts[count] &&
             unsaved == game.unsaved[count];
    };
    if (!came_to(keys) && came_to(keys + 1)) {
      ++keys;
      ++under_way;
    }
    ASSERT_EQ(text, game.texts[keys]) << "after " << finished << " finished keys";
    EXPECT_EQ(unsaved, game.unsaved[keys]) << "after " << finished << " finished keys";
    EXPECT_EQ(text, console_save(game.paths[keys], dir.file("console.sav")));
  }
  std::cout << "killed screen games: " << GAMES << ", recovered from their journal: " << recovered
            << ", with nothing after their last save: " << saved_whole
            << "; of them, killed with a key done but not yet told: " << under_way << "\n";
  EXPECT_GT(recovered, GAMES / 2);
}

}  // namespace
