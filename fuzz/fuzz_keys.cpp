// The terminal's bytes decoded into keys and played on the full screen, on a new city or a
// loaded one whose figures lie at the 32-bit limits: the fuzzer's input is cut into pieces, each
// fed to the decoder in one go, and after some of them the input is taken to have gone quiet (the
// decoder is flushed) or the terminal to have changed size. Besides what the sanitizers catch, each
// key is checked:
// - the game ends only on a key that quits: q, Ctrl-C, n at the question before quitting, the
//   Enter that accepts the save offered there, or the y that lets that save replace a file;
// - no key read while an escape sequence or a paste was under way builds, demolishes or plays
//   a turn, and neither does any key but a typed character;
// - the figures the screen keeps worked out between keys are those of the city as it stands: an
//   overlay's figure at the cursor is the preview's there, for a build, and a home's or a mine's
//   own figure otherwise.
//
// Each piece is a header byte and up to 63 bytes: the header's low six bits give the piece's
// length, bit 6 flushes after it, bit 7 toggles the terminal between a size that fits the game
// and one that is too small. The first byte of the input chooses the locale (UTF-8 when odd)
// and, in bits 1 and 2, the city: a new one of 10 by 10 for 0, otherwise one of the cities at
// the limits below.
//
// The history keeps few bytes, so that play soon goes past its limits and drops its oldest
// records; the game recounts its running figures and checks its history after every action
// (FigureCheck.h), and stops at the first that drifted.
//
// The games save in the fuzzer's scratch folder (FuzzSupport.h), emptied after each input; an
// answer that could name a file elsewhere is cancelled before it can be given.

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BuildGains.h"
#include "City.h"
#include "FuzzSupport.h"
#include "KeyDecoder.h"
#include "MapOverlay.h"
#include "ScreenGame.h"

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
constexpr const char* CITY_FILE = "limits.sav";

// Few enough bytes that two dozen actions go past them: a seed of the corpus does that in
// under a hundred bytes, which keeps the fuzzer's inputs short.
constexpr std::size_t HISTORY_BYTES = 2048;

using Key = ScreenKey;
using Mode = ScreenGame::Mode;

// What a key may change of the city, read before and after it.
struct Figures {
  int turn;
  int budget;
  int buildings;
  bool operator==(const Figures&) const = default;
};

Figures figures_of(const City& city) {
  int buildings = 0;
  for (int x = 0; x < city.get_grid_size(); ++x) {
    for (int y = 0; y < city.get_grid_size(); ++y) {
      buildings += city.is_empty_at(x, y) ? 0 : 1;
    }
  }
  return {city.get_turn(), city.get_budget(), buildings};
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

void press(ScreenGame& game, const Key& key, bool from_sequence) {
  // Only these keys must leave the city as it was; counting its buildings for every typed
  // letter too would be most of the run's work.
  const bool must_not_change = from_sequence || key.code != Key::TEXT;
  const std::optional<Figures> before =
      must_not_change ? std::optional(figures_of(*game.get_city())) : std::nullopt;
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
  if (before && !(figures_of(*game.get_city()) == *before)) {
    fuzz::fail(from_sequence ? "a key read inside an escape sequence changed the city"
                             : "a key other than a typed character changed the city");
  }
  check_overlay(game);
}

// The saves a game made go, so that every input starts from the same empty folder.
void empty_scratch_folder() {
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
    if (::unlink(name.c_str()) != 0) {
      fuzz::fail("cannot remove " + name + " from the scratch folder");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) {
    return 0;
  }
  KeyDecoder decoder((input[0] & 1) != 0);
  const auto city = static_cast<std::size_t>((input[0] >> 1) & 3);
  CityHistory::Limits limits;
  limits.bytes = HISTORY_BYTES;
  std::optional<std::string> city_file;
  if (city > 0) {
    fuzz::write_file(CITY_FILE, std::string(CITIES_AT_THE_LIMITS[city - 1]));
    city_file = CITY_FILE;
  }
  ScreenGame game(city_file, limits);
  game.resize(24, 80);
  if (!city_file) {
    game.press(Key::typed("n"));
    for (const char digit : std::string_view("10\r")) {
      game.press(digit == '\r' ? Key::pressed(Key::ENTER) : Key::typed(std::string(1, digit)));
    }
  }
  if (game.get_city() == nullptr) {
    fuzz::fail(city_file ? "a city at the limits did not load: " + game.get_message()
                         : "no city was founded");
  }
  bool small = false;
  std::vector<Key> keys;
  std::size_t at = 1;
  while (at < input.size() && !game.is_done()) {
    const auto header = static_cast<unsigned char>(input[at++]);
    const std::string_view piece = input.substr(at, header & 0x3f);
    at += piece.size();
    // Byte by byte within the piece, so that each key is known with the byte that made it.
    for (const char byte : piece) {
      const bool in_sequence = decoder.held() == KeyDecoder::Held::SEQUENCE;
      keys.clear();
      decoder.feed(std::string_view(&byte, 1), keys);
      for (const Key& key : keys) {
        if (!game.is_done()) {
          press(game, key, in_sequence);
        }
      }
    }
    if ((header & 0x40) != 0) {
      const bool in_sequence = decoder.held() == KeyDecoder::Held::SEQUENCE;
      keys.clear();
      decoder.flush(keys);
      for (const Key& key : keys) {
        if (!game.is_done()) {
          press(game, key, in_sequence);
        }
      }
    }
    if ((header & 0x80) != 0) {
      small = !small;
      game.resize(small ? 10 : 24, small ? 40 : 80);
    }
  }
  empty_scratch_folder();
  return 0;
}
