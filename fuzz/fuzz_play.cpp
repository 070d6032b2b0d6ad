// A city file of the fuzzer's own and the moves played on it, three ways at once: on the session
// itself, in the console dialogue and on the full screen. The moves are builds, demolitions,
// runs of turns (up to 32 at a time, so that a city at its limits is played for many turns),
// undos and redos, and looks at a building. Each way saves the city at the end, and the three
// files must be the same, byte for byte: the console and the screen are only ways to ask for
// what the session does. (The console has no undo: where the moves undo or redo, only the screen
// is held to the session.)
//
// The file may also be made longer than the loader reads at once (its 64 KiB chunk), with blanks
// before it or a run of leading zeros inside one of its numbers, placed where the input says, so
// that the chunk's end falls anywhere in the file: it must load as the file without them does,
// or be refused for the same reason. A file that is refused is refused by the console and the
// screen too, with that reason.
//
// The input: a byte of flags (bit 0: blanks first, bit 1: zeros in a number), two bytes that say
// where (a byte offset into the file), a byte of history limits (as fuzz_keys has them), then
// the city file up to its first NUL byte, then the moves, a byte each and the bytes they take:
//   0, 1  build the kind of the next byte at the cell of the two after
//   2     demolish at the cell of the next two bytes
//   3     a turn; 4 as many turns as the next byte says, from 1 to 32
//   5     undo; 6 redo
//   7     the long information of the building at the next two bytes
// The games save in the fuzzer's scratch folder (FuzzSupport.h), emptied after each input. The
// checking builds recount every running figure after every action (FigureCheck.h).

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BuildingKind.h"
#include "City.h"
#include "CitySession.h"
#include "FuzzSupport.h"
#include "GameEngine.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"

namespace {

constexpr const char* CITY_FILE = "city.sav";
constexpr const char* CONSOLE_FILE = "console.sav";
constexpr const char* SCREEN_FILE = "screen.sav";
// What the loader reads at once.
constexpr std::size_t CHUNK = std::size_t{1} << 16;

// The file with blanks before it, so that the loader's first chunk ends at `at` of the file;
// and with a run of zeros longer than a chunk before the first run of digits that begins at or
// after `at`.
std::string lengthened(const std::string& file, bool blanks, bool zeros, std::size_t at) {
  std::string text = file;
  if (zeros) {
    // The first run of digits that begins at or after `at`: zeros there change no number.
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    std::size_t word = std::min(at, text.size());
    while (word < text.size() && !(digit(word) && (word == 0 || !digit(word - 1)))) {
      ++word;
    }
    if (word < text.size()) {
      text.insert(word, CHUNK + at % 256, '0');
    }
  }
  if (blanks) {
    const std::size_t before = CHUNK - std::min(at, text.size()) % CHUNK;
    text.insert(0, std::string(before, at % 2 == 0 ? ' ' : '\n'));
  }
  return text;
}

// The moves, as the session makes them and as the console and the screen ask for them.
class Player {
 public:
  explicit Player(CitySession& session) : session(session) {}

  void build(const BuildingKind& kind, const Coordinates& at) {
    console << "1\n" << static_cast<int>(kind.type) << '\n';
    jump(at);
    screen.push_back(ScreenKey::typed(std::string(1, kind.map_letter)));
    if (!session.city().can_construct(kind.type)) {
      return;  // the console asks for no cell
    }
    console << at.x << ' ' << at.y << '\n';
    (void)session.construct_at(kind.type, at);
  }

  void demolish(const Coordinates& at) {
    console << "2\n" << at.x << ' ' << at.y << '\n';
    jump(at);
    screen.push_back(ScreenKey::typed("d"));
    (void)session.demolish_at(at);
  }

  void turn() {
    console << "7\n";
    screen.push_back(ScreenKey::typed("n"));
    session.next_turn();
  }

  void undo(bool back) {
    console_comparable = false;
    screen.push_back(ScreenKey::typed(back ? "u" : "r"));
    (void)(back ? session.undo() : session.redo());
  }

  void look_at(const Coordinates& at) {
    console << "4\n" << at.x << ' ' << at.y << '\n';
    jump(at);
    screen.push_back(ScreenKey::typed("l"));
    screen.push_back(ScreenKey::typed("l"));
  }

  // The end: a save, then quit.
  std::string console_script() const { return console.str() + "8\n" + CONSOLE_FILE + "\n9\n"; }
  std::vector<ScreenKey> screen_keys() const {
    std::vector<ScreenKey> keys = screen;
    keys.push_back(ScreenKey::typed("w"));
    keys.push_back(ScreenKey::control('u'));
    for (const char c : std::string_view(SCREEN_FILE)) {
      keys.push_back(ScreenKey::typed(std::string(1, c)));
    }
    keys.push_back(ScreenKey::pressed(ScreenKey::ENTER));
    return keys;
  }
  bool compares_with_console() const { return console_comparable; }

 private:
  void jump(const Coordinates& at) {
    screen.push_back(ScreenKey::typed("j"));
    for (const char c : std::to_string(at.x) + ' ' + std::to_string(at.y)) {
      screen.push_back(ScreenKey::typed(std::string(1, c)));
    }
    screen.push_back(ScreenKey::pressed(ScreenKey::ENTER));
  }

  CitySession& session;
  std::ostringstream console;
  std::vector<ScreenKey> screen;
  bool console_comparable = true;
};

void check_screen(const ScreenGame& game) {
  const ScreenFrame frame = ScreenLayout::compose(game);
  if (frame.lines.size() != static_cast<std::size_t>(game.get_rows())) {
    fuzz::fail("the screen has another number of lines than the terminal has rows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t HEADER = 4;
  if (size < HEADER) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto flags = static_cast<unsigned char>(input[0]);
  const std::size_t at =
      static_cast<unsigned char>(input[1]) * 256u + static_cast<unsigned char>(input[2]);
  CityHistory::Limits limits;
  const auto limit_byte = static_cast<unsigned char>(input[3]);
  limits.actions = CityHistory::MIN_ACTIONS + (limit_byte & 0x3f);
  constexpr std::array<std::size_t, 4> BYTES{std::size_t{2} << 10, std::size_t{64} << 10,
                                             std::size_t{1} << 20, std::size_t{48} << 20};
  limits.bytes = BYTES[limit_byte >> 6];
  const std::size_t end_of_file = input.find('\0', HEADER);
  const std::string file(input.substr(HEADER, end_of_file - HEADER));
  const std::string_view moves =
      end_of_file == std::string_view::npos ? std::string_view() : input.substr(end_of_file + 1);

  // The file as given and as lengthened load alike.
  const std::string written = lengthened(file, (flags & 1) != 0, (flags & 2) != 0, at);
  fuzz::write_file(CITY_FILE, written);
  Result<std::unique_ptr<City>> loaded = SaveFile::load(CITY_FILE);
  const Result<std::unique_ptr<City>> as_given = SaveFile::read_text(file);
  if (loaded.ok() != as_given.ok() ||
      (loaded.ok() ? SaveFile::text(*loaded.value()) != SaveFile::text(*as_given.value())
                   : loaded.error() != as_given.error())) {
    fuzz::fail("a file lengthened past the loader's chunk loads as another: " +
               (loaded.ok() ? std::string("loaded") : loaded.error()) + " against " +
               (as_given.ok() ? std::string("loaded") : as_given.error()));
  }

  if (!loaded) {
    // Refused alike by the console and the screen, with the reason.
    std::istringstream in("");
    std::ostringstream out;
    {
      GameEngine game(Console{in, out}, std::string(CITY_FILE));
      game.run();
    }
    if (out.str().find(loaded.error()) == std::string::npos) {
      fuzz::fail("the console did not say why the file was refused: " + loaded.error());
    }
    const ScreenGame game{std::string(CITY_FILE), limits};
    if (game.get_city() != nullptr ||
        game.get_message().find(loaded.error()) == std::string::npos) {
      fuzz::fail("the screen did not say why the file was refused: " + loaded.error());
    }
    ::unlink(CITY_FILE);
    return 0;
  }

  CitySession session(limits);
  session.load(std::move(loaded).value());
  Player player(session);
  const int side = session.city().get_grid_size();
  std::size_t next = 0;
  const auto take = [&]() -> unsigned {
    return next < moves.size() ? static_cast<unsigned char>(moves[next++]) : 0u;
  };
  const auto cell = [&]() {
    const int x = static_cast<int>(take() % static_cast<unsigned>(side));
    const int y = static_cast<int>(take() % static_cast<unsigned>(side));
    return Coordinates{x, y};
  };
  while (next < moves.size()) {
    switch (take() % 8) {
      case 0:
      case 1: {
        const BuildingKind& kind = BuildingKind::ALL[take() % BuildingKind::ALL.size()];
        player.build(kind, cell());
        break;
      }
      case 2:
        player.demolish(cell());
        break;
      case 3:
        player.turn();
        break;
      case 4:
        for (unsigned turns = take() % 32 + 1; turns > 0; --turns) {
          player.turn();
        }
        break;
      case 5:
      case 6:
        player.undo(moves[next - 1] % 8 == 5);
        break;
      default:
        player.look_at(cell());
        break;
    }
  }
  const std::string expected = SaveFile::text(session.city());

  if (player.compares_with_console()) {
    std::istringstream in(player.console_script());
    fuzz::DiscardingStream out;
    {
      GameEngine game(Console{in, out}, std::string(CITY_FILE));
      game.run();
    }
    if (fuzz::read_file(CONSOLE_FILE) != expected) {
      fuzz::fail("the console saved another city than the session made:\n" + expected);
    }
  }

  ScreenGame game(std::string(CITY_FILE), limits);
  game.resize(24, 80);
  for (const ScreenKey& key : player.screen_keys()) {
    if (game.get_mode() != ScreenGame::Mode::PLAY && game.get_mode() != ScreenGame::Mode::ASK) {
      fuzz::fail("the screen left play: " + game.get_message());
    }
    game.press(key);
    check_screen(game);
  }
  if (fuzz::read_file(SCREEN_FILE) != expected) {
    fuzz::fail("the screen saved another city than the session made (" + game.get_message() +
               "):\n" + expected);
  }
  for (const char* name : {CITY_FILE, CONSOLE_FILE, SCREEN_FILE}) {
    ::unlink(name);
  }
  return 0;
}
