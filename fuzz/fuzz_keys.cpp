// The terminal's bytes decoded into keys and played on the full screen, with the screen composed
// after every key, as the terminal would draw it. The fuzzer's input is cut into pieces, each fed
// to the decoder in one go; after some of them the input is taken to have gone quiet (the decoder
// is flushed) or the terminal to have changed to a size the input gives. Besides what the
// sanitizers catch, each key is checked:
// - the game ends only on a key that quits: q, Ctrl-C, n at the question before quitting, the
//   Enter that accepts the save offered there, or the y that lets that save replace a file;
// - no key read while an escape sequence or a paste was under way builds, demolishes or plays
//   a turn, and neither does any key but a typed character;
// - the figures the screen keeps worked out between keys are those of the city as it stands: an
//   overlay's figure at the cursor is the preview's there, for a build, and a home's or a mine's
//   own figure otherwise;
// - the screen composed after it has a line and a paint for each row of the terminal, each paint
//   as long as its line, no line wider than the terminal or ending in a blank, no control
//   character anywhere (C0, DEL or C1, which a terminal could obey), and the caret, if shown,
//   on the screen.
//
// The input begins with four bytes:
// - the first chooses the locale, in bit 0 (UTF-8 when set, else C: every character a column),
//   and in bits 1 to 3 the game's start: 0 a new city of 10 by 10, founded by keys; 1 to 3 one
//   of the cities at the limits below; 4 and 5 the start screen, where the keys found a city or
//   load one of the scratch folder's files (or fail to); 6 and 7 a city of 40 by 40, busy with
//   every kind, whose map scrolls and whose turns change many homes, loaded from a file of a
//   plain name or of a name of wide characters;
// - the second the history's limits: 100 to 163 actions (bits 0 to 5) and 2 KiB, 64 KiB, 1 MiB
//   or 48 MiB (bits 6 and 7), so that play reaches the limit of actions, of bytes and the turns
//   kept past it;
// - the third and the fourth the terminal's rows (1 to 72) and columns (1 to 256).
// Then each piece is a header byte and up to 63 bytes: the header's low six bits give the
// piece's length, bit 6 flushes the decoder after it, and bit 7 resizes the terminal to the
// rows and columns of the two bytes that follow the header.
//
// The game recounts its running figures and checks its history after every action
// (FigureCheck.h), and stops at the first that drifted.
//
// The games save in the fuzzer's scratch folder (FuzzSupport.h), whose files are put back as
// they were after each input; an answer that could name a file elsewhere is cancelled before it
// can be given.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BuildGains.h"
#include "BuildingKind.h"
#include "City.h"
#include "CityLoader.h"
#include "FuzzSupport.h"
#include "KeyDecoder.h"
#include "MapOverlay.h"
#include "SaveFile.h"
#include "ScreenGame.h"
#include "ScreenLayout.h"
#include "Utf8Text.h"

namespace {

// Cities saved with figures at the limits, as only a file gives them: homes of 2^31 - 1 and
// -2^31 people, budgets and turns at either end, and populations beyond a home's maximum.
constexpr std::array<std::string_view, 3> CITIES_AT_THE_LIMITS{
    "3\n-1\n2147483647\n6 2147483647\n3\n1\n6 -234560211\n3\n1\n5 -2147483648\n"
    "5 970029536\n6 -1000000000\n",
    "4\n2147483647\n2147483646\n5 -2147483648\n0\n1\n6 2147483647\n4\n0\n5 -1\n0\n"
    "3\n5 2147483646\n2\n0\n6 1\n0\n5 -2147483647\n6 0\n",
    "4\n-2147483648\n-2147483648\n6 2147483647\n5 2147483647\n0\n1\n0\n0\n0\n0\n0\n"
    "0\n5 -2147483648\n0\n3\n0\n0\n6 -2147483648\n"};

// A city of 40 by 40 with every kind, homes at every population up to their maximum and some
// cells empty, and a budget for many builds: its map scrolls at most sizes, and a turn changes
// hundreds of homes.
std::string busy_city() {
  constexpr int SIZE = 40;
  CityLoader loader(SIZE, 1'000'000, 1);
  for (int x = 0; x < SIZE; ++x) {
    for (int y = 0; y < SIZE; ++y) {
      const int code = (x * 7 + y * 3) % 11;  // 0 and codes past the last kind: empty
      loader.place_next(BuildingKind::find(code), (x * 13 + y * 29) % 90);
    }
  }
  return SaveFile::text(*loader.finish());
}

// The files a game may load from the start screen, each with a one-letter name for the fuzzer
// to type: cities at the limits, a file cut short, one that holds a word, and an empty one, a
// folder and a named pipe (refused without waiting). The busy city is there under two names.
struct Fixture {
  std::string name;
  std::string content;
  enum Kind { FILE, FOLDER, PIPE } kind = FILE;
};

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all{
      {"a", std::string(CITIES_AT_THE_LIMITS[0])},
      {"b", std::string(CITIES_AT_THE_LIMITS[1])},
      {"c", std::string(CITIES_AT_THE_LIMITS[2])},
      {"d", "12\n150\n1\n0\n5\n"},
      {"e", "10\n150\nturn\n"},
      {"f", ""},
      {"g", "", Fixture::FOLDER},
      {"h", "", Fixture::PIPE},
      {"busy.sav", busy_city()},
      {"\xE5\xA4\xA7\xE3\x81\x8D\xE3\x81\xAA\xE7\x94\xBA.sav", busy_city()},  // "a large town"
  };
  return all;
}

// Removes every file of the scratch folder (saves among them), then makes the fixtures again.
void restore_scratch_folder() {
  std::vector<std::string> doomed;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) {
    fuzz::fail("cannot read the scratch folder");
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      doomed.emplace_back(name);
    }
  }
  ::closedir(folder);
  for (const std::string& name : doomed) {
    struct stat status {};
    const bool folder_entry = ::lstat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if ((folder_entry ? ::rmdir(name.c_str()) : ::unlink(name.c_str())) != 0) {
      fuzz::fail("cannot remove " + name + " from the scratch folder");
    }
  }
  for (const Fixture& fixture : fixtures()) {
    if (fixture.kind == Fixture::FOLDER) {
      ::mkdir(fixture.name.c_str(), 0755);
    } else if (fixture.kind == Fixture::PIPE) {
      ::mkfifo(fixture.name.c_str(), 0644);
    } else {
      fuzz::write_file(fixture.name, fixture.content);
    }
  }
}

using Key = ScreenKey;
using Mode = ScreenGame::Mode;

// What a key may change of the city, read before and after it.
struct Figures {
  int turn;
  int budget;
  int buildings;
  bool operator==(const Figures&) const = default;
};

std::optional<Figures> figures_of(const City* city) {
  if (city == nullptr) {
    return std::nullopt;
  }
  int buildings = 0;
  for (int x = 0; x < city->get_grid_size(); ++x) {
    for (int y = 0; y < city->get_grid_size(); ++y) {
      buildings += city->is_empty_at(x, y) ? 0 : 1;
    }
  }
  return Figures{city->get_turn(), city->get_budget(), buildings};
}

char letter_of(const Key& key) {
  return key.code == Key::TEXT && key.text.size() == 1 ? key.text[0] : '\0';
}

// Whether a key pressed in this state may end the game.
bool may_end_game(const Key& key, Mode mode, bool fits, bool saves_before_quitting) {
  const char letter = letter_of(key);
  if (key.code == Key::INTERRUPT) {
    return true;
  }
  if ((letter == 'q' || letter == 'Q') && (mode != Mode::ASK || !fits)) {
    return true;
  }
  if ((letter == 'n' || letter == 'N') && mode == Mode::QUIT_QUESTION) {
    return true;
  }
  if ((letter == 'y' || letter == 'Y') && mode == Mode::REPLACE) {
    return saves_before_quitting;
  }
  const bool enter = key.code == Key::ENTER || (key.code == Key::KEYPAD && key.text == "\r");
  return enter && saves_before_quitting;
}

// Whether an answer could name a file outside the scratch folder: through a folder (a slash,
// which the keypad and pastes type too), or the folder itself and its parent or a hidden file.
bool leaves_scratch_folder(const std::string& answer) {
  return answer.find('/') != std::string::npos || (!answer.empty() && answer.front() == '.');
}

// The overlay's figure at the cursor, where one is on and shows it, against what the cell's
// preview and its building say now: a figure worked out for a city or a view that changed since
// would differ.
void check_overlay(const ScreenGame& game) {
  const MapOverlay::Figures* figures = game.get_overlay().figures();
  const City* city = game.get_city();
  const Coordinates at = game.get_cursor();
  if (figures == nullptr || city == nullptr || !figures->area.contains(at) || !game.has_preview()) {
    return;
  }
  const std::optional<std::int64_t>& shown = figures->at(at);
  const MapOverlay::Overlay overlay = game.get_overlay().overlay();
  std::optional<std::int64_t> expected;
  const Building* building = city->get_at(at);
  const BuildingKind* kind = city->get_kind_at(at);
  switch (overlay.layer) {
    case MapOverlay::Layer::BUILD: {
      const CitySession::Preview& preview = game.get_preview();
      const City::Figures& after = preview.built[static_cast<std::size_t>(overlay.kind->type - 1)];
      if (building == nullptr && after.outlook && preview.now.outlook) {
        const bool revenue = BuildGains::measure_of(*overlay.kind) == BuildGains::Measure::REVENUE;
        expected = revenue ? std::int64_t{after.outlook->revenue} - preview.now.outlook->revenue
                           : std::int64_t{after.outlook->population_growth} -
                                 preview.now.outlook->population_growth;
      }
      break;
    }
    case MapOverlay::Layer::HOMES:
      if (kind != nullptr && kind->category == Building::RESIDENTIAL) {
        expected = std::int64_t{building->get_population()} * 100 / building->get_max_population();
      }
      break;
    case MapOverlay::Layer::MINES:
      if (kind != nullptr && kind->category == Building::REVENUE) {
        expected = building->get_revenue();
      }
      break;
  }
  if (shown != expected && !(overlay.layer == MapOverlay::Layer::BUILD && figures->left_out)) {
    fuzz::fail("the overlay's figure at the cursor is not the city's as it stands");
  }
}

// The screen as the terminal would draw it now, held to what any terminal can show.
void check_screen(const ScreenGame& game) {
  const ScreenFrame frame = ScreenLayout::compose(game);
  const auto rows = static_cast<std::size_t>(game.get_rows());
  if (frame.lines.size() != rows || frame.paint.size() != rows) {
    fuzz::fail("the screen has " + std::to_string(frame.lines.size()) + " lines for " +
               std::to_string(rows) + " rows");
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string& line = frame.lines[row];
    if (frame.paint[row].size() != line.size()) {
      fuzz::fail("the paint of row " + std::to_string(row) + " is not as long as its line");
    }
    if (Utf8Text::columns_of(line) > game.get_columns()) {
      fuzz::fail("row " + std::to_string(row) + " is wider than the terminal: " + line);
    }
    if (!line.empty() && line.back() == ' ' &&
        frame.paint[row].back() == ScreenFrame::PAINT_PLAIN) {
      fuzz::fail("row " + std::to_string(row) + " ends in a blank");
    }
    for (std::size_t at = 0; at < line.size();) {
      const Utf8Text::Unit unit = Utf8Text::decode(line, at);
      if (unit.valid && Utf8Text::is_control(unit)) {
        fuzz::fail("row " + std::to_string(row) + " holds a control character: " + line);
      }
      at += unit.length;
    }
  }
  if ((frame.caret_row == -1) != (frame.caret_column == -1) ||
      (frame.caret_row != -1 &&
       (frame.caret_row < 0 || frame.caret_row >= game.get_rows() || frame.caret_column < 0 ||
        frame.caret_column >= game.get_columns()))) {
    fuzz::fail("the caret is off the screen: row " + std::to_string(frame.caret_row) + ", column " +
               std::to_string(frame.caret_column));
  }
}

void press(ScreenGame& game, const Key& key, bool from_sequence) {
  // Only these keys must leave the city as it was; counting its buildings for every typed
  // letter too would be most of the run's work.
  const bool must_not_change = from_sequence || key.code != Key::TEXT;
  const std::optional<Figures> before =
      must_not_change ? figures_of(game.get_city()) : std::nullopt;
  const Mode mode = game.get_mode();
  const bool fits = game.fits();
  const bool saving_to_quit = game.saves_before_quitting();
  game.press(key);
  if (game.get_mode() == Mode::ASK && leaves_scratch_folder(game.get_answer())) {
    // Cancelled before it can be answered, as the fuzzer may run as root.
    game.press(Key::pressed(Key::ESCAPE));
  }
  if (game.is_done() && !may_end_game(key, mode, fits, saving_to_quit)) {
    fuzz::fail("the game ended on a key that does not quit");
  }
  if (before && figures_of(game.get_city()) != before) {
    fuzz::fail(from_sequence ? "a key read inside an escape sequence changed the city"
                             : "a key other than a typed character changed the city");
  }
  check_overlay(game);
  if (!game.is_done()) {
    check_screen(game);
  }
}

void press_all(ScreenGame& game, const std::vector<Key>& keys, bool in_sequence) {
  for (const Key& key : keys) {
    if (!game.is_done()) {
      press(game, key, in_sequence);
    }
  }
}

int rows_of(unsigned char byte) {
  return 1 + byte % 72;
}

int columns_of(unsigned char byte) {
  return 1 + byte;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enter_scratch_folder(argc, argv);
  restore_scratch_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t HEADER = 4;
  if (size < HEADER) {
    return 0;
  }
  const auto byte = [data](std::size_t at) { return static_cast<unsigned char>(data[at]); };
  const bool utf8 = (byte(0) & 1) != 0;
  std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
  const int start = (byte(0) >> 1) & 7;
  CityHistory::Limits limits;
  limits.actions = CityHistory::MIN_ACTIONS + (byte(1) & 0x3f);
  constexpr std::array<std::size_t, 4> BYTES{std::size_t{2} << 10, std::size_t{64} << 10,
                                             std::size_t{1} << 20, std::size_t{48} << 20};
  limits.bytes = BYTES[byte(1) >> 6];

  std::optional<std::string> city_file;
  if (start >= 1 && start <= 3) {
    city_file = fixtures()[static_cast<std::size_t>(start - 1)].name;
  } else if (start >= 6) {
    city_file = fixtures()[start == 6 ? 8 : 9].name;
  }
  KeyDecoder decoder(utf8);
  ScreenGame game(city_file, limits);
  game.set_utf8(utf8);
  // Founded at a size that fits the game; then at the size of the input.
  game.resize(24, 80);
  if (start == 0) {
    game.press(Key::typed("n"));
    for (const char digit : std::string_view("10")) {
      game.press(Key::typed(std::string(1, digit)));
    }
    game.press(Key::pressed(Key::ENTER));
  }
  if (start != 4 && start != 5 && game.get_city() == nullptr) {
    fuzz::fail(city_file ? "a fixture city did not load: " + game.get_message()
                         : "no city was founded");
  }
  game.resize(rows_of(byte(2)), columns_of(byte(3)));
  check_screen(game);

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Key> keys;
  std::size_t at = HEADER;
  while (at < input.size() && !game.is_done()) {
    const auto header = static_cast<unsigned char>(input[at++]);
    std::optional<std::pair<int, int>> new_size;
    if ((header & 0x80) != 0 && at + 2 <= input.size()) {
      new_size = {rows_of(byte(at)), columns_of(byte(at + 1))};
      at += 2;
    }
    const std::string_view piece = input.substr(at, header & 0x3f);
    at += piece.size();
    // Byte by byte within the piece, so that each key is known with the byte that made it.
    for (const char one : piece) {
      const bool in_sequence = decoder.held() == KeyDecoder::Held::SEQUENCE;
      keys.clear();
      decoder.feed(std::string_view(&one, 1), keys);
      press_all(game, keys, in_sequence);
    }
    if ((header & 0x40) != 0) {
      const bool in_sequence = decoder.held() == KeyDecoder::Held::SEQUENCE;
      keys.clear();
      decoder.flush(keys);
      press_all(game, keys, in_sequence);
    }
    if (new_size && !game.is_done()) {
      game.resize(new_size->first, new_size->second);
      check_screen(game);
    }
  }
  restore_scratch_folder();
  return 0;
}
