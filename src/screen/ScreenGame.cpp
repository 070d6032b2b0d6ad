#include "ScreenGame.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "BuildingKind.h"
#include "CityView.h"
#include "LineEditor.h"
#include "SaveFile.h"
#include "SaveTarget.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"

namespace {

// The key's letter in lower case, or 0 for anything but a single ASCII character.
char letter_of(const ScreenKey& key) {
  return key.code == ScreenKey::TEXT && key.text.size() == 1 ? ScreenKeys::lower(key.text[0])
                                                             : '\0';
}

// The kind whose map letter this is, in either case; null for no kind.
const BuildingKind* kind_of_letter(char letter) {
  for (const BuildingKind& kind : BuildingKind::ALL) {
    if (ScreenKeys::lower(kind.map_letter) == letter) {
      return &kind;
    }
  }
  return nullptr;
}

// The whole of `text` as one whole number, or nothing.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto read = std::from_chars(text.data(), end, value);
  if (text.empty() || read.ec != std::errc() || read.ptr != end) {
    return std::nullopt;
  }
  return value;
}

// The words of `text` that spaces or a comma separate.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" ,", start), text.size());
    if (end > start) {
      words.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return words;
}

// Whether the character may stand in an answer: control characters may not, so that a file
// name typed on the screen is shown as it is.
bool is_printable(const std::string& character) {
  return !character.empty() && static_cast<unsigned char>(character[0]) >= 0x20 &&
         character[0] != 0x7f;
}

// A message that quotes a file's name, with the name as the screen shows it.
CityView::Named with_shown_name(CityView::Named words, std::string_view name) {
  words.name = ScreenGame::shown_file_name(name);
  return words;
}

// Whether saving to `name` would replace a file other than the one the city was loaded from or
// last saved to (`own`): a file that the save would write over, as the save itself finds it. A
// name that the save would refuse asks nothing; the save says why.
bool replaces_another_file(const std::string& name, const std::string& own) {
  const Result<SaveTarget> target = SaveTarget::resolve(name);
  if (!target || !target.value().exists()) {
    return false;
  }
  if (own.empty()) {
    return true;
  }
  const Result<SaveTarget> own_target = SaveTarget::resolve(own);
  if (!own_target || !own_target.value().exists()) {
    return true;
  }
  const struct stat& found = target.value().status();
  const struct stat& city_file = own_target.value().status();
  return found.st_dev != city_file.st_dev || found.st_ino != city_file.st_ino;
}

// "1 Tab", "2 Tabs".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What a paste into an answer left out, in words: its line ends, Tabs and other control
// characters, which an answer cannot hold, and bytes that were no text; empty for nothing.
std::string left_out_of_paste(const ScreenKey& key) {
  const std::string_view text = key.text;
  std::size_t tabs = 0;
  std::size_t line_ends = 0;
  std::size_t line_end_bytes = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\t') {
      ++tabs;
    } else if (text[at] == '\n' || text[at] == '\r') {
      ++line_end_bytes;
      // CR LF ends one line.
      line_ends += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 0 : 1;
    }
  }
  const std::size_t others = LineEditor::controls_in(text) - tabs - line_end_bytes;
  std::vector<std::string> parts;
  if (line_ends > 0) {
    parts.push_back(counted(line_ends, "line end", "line ends"));
  }
  if (tabs > 0) {
    parts.push_back(counted(tabs, "Tab", "Tabs"));
  }
  if (others > 0) {
    parts.push_back(counted(others, "other control character", "other control characters"));
  }
  if (key.paste.no_text > 0) {
    parts.push_back(counted(key.paste.no_text, "byte that is no text", "bytes that are no text"));
  }
  std::string words;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    words += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  }
  return words;
}

// Bytes left out as no text, named as a message names them ("\377"), the first few of a run.
std::string left_out_bytes(const std::string& bytes) {
  constexpr std::size_t NAMED = 4;
  return "Left out: " + CityView::shown_name(bytes.substr(0, NAMED)) +
         (bytes.size() > NAMED ? "..." : "") + ", not text in this terminal";
}

}  // namespace

std::string ScreenGame::shown_file_name(std::string_view name) {
  const std::string shown = CityView::shown_name(name);
  const bool hidden_space = !name.empty() && (name.front() == ' ' || name.back() == ' ');
  return hidden_space ? '"' + shown + '"' : shown;
}

CityView::Named ScreenGame::get_replace_question() const {
  return {"", shown_file_name(answer.text()), " exists. Replace it? (y/n)"};
}

ScreenGame::ScreenGame(const std::optional<std::string>& city_file, CityHistory::Limits limits)
    : session(limits) {
  // Room for the message that memory ran short, so that saying it needs no more.
  message.reserve(MESSAGE_ROOM);
  if (city_file) {
    load_city(*city_file);
  }
  refresh_preview();
}

void ScreenGame::resize(int new_rows, int new_columns) {
  rows = new_rows;
  columns = new_columns;
  if (session.has_city()) {
    follow_cursor();
  }
  refresh_preview();
}

bool ScreenGame::fits() const {
  return ScreenGeometry::fits(rows, columns);
}

int ScreenGame::get_view_columns() const {
  return session.has_city()
             ? ScreenGeometry::map(session.city().get_grid_size(), rows, columns).view_columns
             : 0;
}

int ScreenGame::get_view_rows() const {
  return session.has_city()
             ? ScreenGeometry::map(session.city().get_grid_size(), rows, columns).view_rows
             : 0;
}

std::optional<City::Coordinates> ScreenGame::cell_at(int row, int column) const {
  if (!session.has_city() || mode != Mode::PLAY || !fits()) {
    return std::nullopt;
  }
  const ScreenGeometry::Map geometry =
      ScreenGeometry::map(session.city().get_grid_size(), rows, columns);
  const int i = column - (geometry.label_width + 1);
  const int j = row - (geometry.label_width + 1);
  if (i < 0 || i >= geometry.view_columns || j < 0 || j >= geometry.view_rows) {
    return std::nullopt;
  }
  return City::Coordinates{view_origin.x + i, view_origin.y + j};
}

std::string ScreenGame::get_prompt() const {
  switch (question) {
    case Question::GRID_SIZE:
      return "Size of the new city (an even number from " +
             std::to_string(CityView::SMALLEST_NEW_CITY) + " to " +
             std::to_string(CityView::LARGEST_NEW_CITY) + "): ";
    case Question::LOAD:
      return "Load the city saved in: ";
    case Question::SAVE:
      return "Save to: ";
    case Question::JUMP:
      return "Jump to x y: ";
  }
  return {};
}

void ScreenGame::press(const ScreenKey& key) {
  try {
    press_key(key);
  } catch (const std::bad_alloc&) {
    // Every action gets its memory before it changes the city, or changes nothing: the game
    // goes on, and the city the player has not saved with it.
    message.assign(CityView::NOT_ENOUGH_MEMORY);
    message_name.reset();
    refusal = true;
  }
  // Whatever the key did, even one that ran out of memory: the preview needs none.
  refresh_preview();
}

void ScreenGame::press_key(const ScreenKey& key) {
  if (!fits() && mode != Mode::QUIT_QUESTION && !saves_before_quitting()) {
    // Nothing can be seen but the words that say so: only the keys that quit work, from
    // wherever the game stood, and what they ask is answered as usual.
    if (key.code != ScreenKey::INTERRUPT && letter_of(key) != 'q') {
      return;
    }
    if (mode == Mode::ASK || mode == Mode::REPLACE) {
      mode = asked_from;
      message.clear();
      message_name.reset();
    }
    ask_to_quit();
    return;
  }
  switch (mode) {
    case Mode::START:
      press_at_start(key);
      break;
    case Mode::PLAY:
      press_in_play(key);
      break;
    case Mode::ASK:
      press_in_answer(key);
      break;
    case Mode::QUIT_QUESTION:
      press_at_quit_question(key);
      break;
    case Mode::REPLACE:
      press_at_replace_question(key);
      break;
    case Mode::HELP:
      press_in_help(key);
      break;
    case Mode::CHART:
      press_in_chart(key);
      break;
    case Mode::DONE:
      break;
  }
}

void ScreenGame::press_at_start(const ScreenKey& key) {
  if (key.code == ScreenKey::INTERRUPT) {
    mode = Mode::DONE;
    return;
  }
  switch (letter_of(key)) {
    case 'n':
      ask(Question::GRID_SIZE, "");
      break;
    case 'l':
      ask(Question::LOAD, file_name);
      break;
    case 'q':
      mode = Mode::DONE;
      break;
    case '?':
      open_help();
      break;
    default:
      if (key == ScreenKey::function(1)) {
        open_help();
      }
      break;
  }
}

void ScreenGame::press_in_play(const ScreenKey& key) {
  if (const std::optional<ScreenKeys::Move> move = ScreenKeys::move_of(key)) {
    return move_cursor(move->dx, move->dy);
  }
  switch (key.code) {
    case ScreenKey::PAGE_UP:
      return move_cursor(0, -get_view_rows());
    case ScreenKey::PAGE_DOWN:
      return move_cursor(0, get_view_rows());
    case ScreenKey::HOME:
      return place_cursor({0, cursor.y});
    case ScreenKey::END:
      return place_cursor({session.city().get_grid_size() - 1, cursor.y});
    case ScreenKey::MOUSE:
      return press_on_mouse(key.mouse);
    case ScreenKey::INTERRUPT:
      return ask_to_quit();
    case ScreenKey::PASTE:
      // A paste holds letters that would build, demolish and play turns by the hundred.
      return refuse(key.paste.unended
                        ? "Paste with no end, ended after a second: not played as keys"
                        : "Pasted text is not played as keys: type the keys one by one");
    case ScreenKey::INVALID:
      return refuse(left_out_bytes(key.text));
    case ScreenKey::ENTER:
    case ScreenKey::ESCAPE:
      return;
    case ScreenKey::FUNCTION:
      if (key.number == 1) {
        return open_help();
      }
      break;
    case ScreenKey::CONTROL:
      if (key.text == "l") {
        return;  // Ctrl-L redraws, which is the terminal's business
      }
      break;
    case ScreenKey::KEYPAD:
      if (key.text == "5" || key.text == "\r") {
        return;  // the keypad's middle and its Enter have nothing to do on the map
      }
      break;
    default:
      break;
  }
  if (const BuildingKind* kind = kind_of_letter(letter_of(key))) {
    return construct(*kind);
  }
  const ScreenKeys::Command* command = ScreenKeys::command_of(key);
  if (command == nullptr) {
    return refuse("No such key: ? shows the keys");
  }
  switch (command->action) {
    case ScreenKeys::Action::DEMOLISH:
      return demolish();
    case ScreenKeys::Action::NEXT_TURN:
      return next_turn();
    case ScreenKeys::Action::INFORMATION:
      long_information = !long_information;
      return;
    case ScreenKeys::Action::SAVE:
      return ask(Question::SAVE, file_name);
    case ScreenKeys::Action::JUMP:
      return ask(Question::JUMP, "");
    case ScreenKeys::Action::HELP:
      return open_help();
    case ScreenKeys::Action::QUIT:
      return ask_to_quit();
    case ScreenKeys::Action::UNDO:
      return undo();
    case ScreenKeys::Action::REDO:
      return redo();
    case ScreenKeys::Action::CHART:
      mode = Mode::CHART;
      chart_pick = session.turns().size() - 1;
      chart_first = chart_pick;
      return;
  }
}

void ScreenGame::press_on_mouse(const ScreenKey::Mouse& mouse) {
  if (!mouse.pressed) {
    return;
  }
  switch (mouse.button) {
    case ScreenKey::Button::LEFT:
      if (const auto cell = cell_at(mouse.row, mouse.column)) {
        place_cursor(*cell);
      }
      return;
    case ScreenKey::Button::WHEEL_UP:
      return scroll_map(-WHEEL_ROWS);
    case ScreenKey::Button::WHEEL_DOWN:
      return scroll_map(WHEEL_ROWS);
    default:
      return;
  }
}

void ScreenGame::open_help() {
  help_from = mode;
  mode = Mode::HELP;
  help_top = 0;
}

void ScreenGame::press_in_help(const ScreenKey& key) {
  // A page keeps one line of the last in view, for the eye to follow.
  const int page = std::max(rows - 2, 1);
  switch (key.code) {
    case ScreenKey::UP:
      help_top = std::max(help_top - 1, 0);
      return;
    case ScreenKey::DOWN:
      ++help_top;
      return;
    case ScreenKey::PAGE_UP:
      help_top = std::max(help_top - page, 0);
      return;
    case ScreenKey::PAGE_DOWN:
      help_top += page;
      return;
    case ScreenKey::HOME:
      help_top = 0;
      return;
    case ScreenKey::END:
      // As far as it goes: the layout holds it to the last page.
      help_top = std::numeric_limits<int>::max() / 2;
      return;
    default:
      break;
  }
  mode = help_from;
  if (key.code == ScreenKey::INTERRUPT) {
    ask_to_quit();
  }
}

void ScreenGame::press_in_chart(const ScreenKey& key) {
  const std::size_t last = session.turns().size() - 1;
  switch (key.code) {
    case ScreenKey::LEFT:
      chart_pick -= chart_pick > 0 ? 1 : 0;
      return;
    case ScreenKey::RIGHT:
      chart_pick += chart_pick < last ? 1 : 0;
      return;
    case ScreenKey::HOME:
      chart_pick = 0;
      return;
    case ScreenKey::END:
      chart_pick = last;
      return;
    default:
      break;
  }
  mode = Mode::PLAY;
  if (key.code == ScreenKey::INTERRUPT) {
    ask_to_quit();
  }
}

std::size_t ScreenGame::chart_first_within(std::size_t shown) const {
  shown = std::max<std::size_t>(shown, 1);
  const std::size_t count = session.turns().size();
  if (chart_pick < chart_first) {
    chart_first = chart_pick;
  } else if (chart_pick >= chart_first + shown) {
    chart_first = chart_pick - shown + 1;
  }
  // A chart made wider by a resize shows as many turns as it can hold.
  chart_first = std::min(chart_first, count > shown ? count - shown : 0);
  return chart_first;
}

int ScreenGame::help_top_within(int line_count, int room) const {
  help_top = std::clamp(help_top, 0, std::max(line_count - std::max(room, 1), 0));
  return help_top;
}

void ScreenGame::scroll_map(int dy) {
  const int rows_in_view = std::max(get_view_rows(), 1);
  view_origin.y =
      std::clamp(view_origin.y + dy, 0, std::max(session.city().get_grid_size() - rows_in_view, 0));
  // The cursor stays on the map in view, as near as it can to where it was.
  cursor.y = std::clamp(cursor.y, view_origin.y, view_origin.y + rows_in_view - 1);
}

// With no city yet, or nothing unsaved, the game ends at once.
void ScreenGame::ask_to_quit() {
  mode = has_unsaved_changes() ? Mode::QUIT_QUESTION : Mode::DONE;
}

void ScreenGame::press_in_answer(const ScreenKey& key) {
  if (edit_answer(key)) {
    return;
  }
  switch (key.code) {
    case ScreenKey::KEYPAD:
      // The keypad's Enter answers; its other keys type as the main keys do.
      if (key.text == "\r") {
        return answer_question();
      }
      return press_in_answer(ScreenKey::typed(key.text));
    case ScreenKey::ENTER:
      return answer_question();
    case ScreenKey::ESCAPE:
    case ScreenKey::INTERRUPT:
      // Ctrl-C in a prompt cancels the question only: the city stays, and a second Ctrl-C asks
      // about it before anything is lost.
      mode = asked_from;
      quit_after_save = false;
      message.clear();
      message_name.reset();
      return;
    case ScreenKey::TAB:
      return refuse("Left out: a Tab, which an answer cannot hold");
    case ScreenKey::INVALID:
      return refuse(left_out_bytes(key.text));
    default:
      return;
  }
}

bool ScreenGame::edit_answer(const ScreenKey& key) {
  switch (key.code) {
    case ScreenKey::TEXT:
      if (is_printable(key.text)) {
        type_into_answer(key);
      }
      return true;
    case ScreenKey::PASTE:
      type_into_answer(key);
      return true;
    case ScreenKey::LEFT:
      answer.left();
      return true;
    case ScreenKey::RIGHT:
      answer.right();
      return true;
    case ScreenKey::HOME:
      answer.home();
      return true;
    case ScreenKey::END:
      answer.end();
      return true;
    case ScreenKey::DELETE:
      answer.delete_forward();
      return true;
    case ScreenKey::BACKSPACE:
      answer.delete_backward();
      return true;
    case ScreenKey::CONTROL:
      break;
    default:
      return false;
  }
  switch (key.text.empty() ? '\0' : key.text[0]) {
    case 'a':
      answer.home();
      return true;
    case 'e':
      answer.end();
      return true;
    case 'b':
      answer.left();
      return true;
    case 'f':
      answer.right();
      return true;
    case 'd':
      answer.delete_forward();
      return true;
    case 'h':
      answer.delete_backward();
      return true;
    case 'u':
      answer.kill_to_start();
      return true;
    case 'k':
      answer.kill_to_end();
      return true;
    case 'w':
      answer.kill_word_before();
      return true;
    default:
      return false;
  }
}

void ScreenGame::type_into_answer(const ScreenKey& key) {
  const std::string limit = std::to_string(ANSWER_LIMIT);
  if (key.code == ScreenKey::TEXT) {
    if (key.text.size() > answer.room()) {
      refuse("Not typed: an answer holds at most " + limit + " bytes");
    } else {
      answer.insert(key.text);
    }
    return;
  }
  // A paste goes in whole at the caret, or not at all: half a name is worse than none. Its
  // controls (a line's end) are left out, and said to be.
  if (key.paste.cut || !answer.insert_whole(key.text)) {
    return refuse("Not pasted: an answer holds at most " + limit + " bytes");
  }
  const std::string lost = left_out_of_paste(key);
  if (key.paste.unended) {
    refuse("The paste had no end: taken as ended after a second" +
           (lost.empty() ? std::string() : "; left out: " + lost));
  } else if (!lost.empty()) {
    refuse("Left out: " + lost);
  }
}

void ScreenGame::press_at_replace_question(const ScreenKey& key) {
  if (letter_of(key) == 'y') {
    mode = asked_from;
    message.clear();
    message_name.reset();
    return save_city(answer.text());
  }
  // Anything else keeps the name, to be mended or cancelled.
  mode = Mode::ASK;
  message.clear();
  message_name.reset();
}

void ScreenGame::press_at_quit_question(const ScreenKey& key) {
  if (key.code == ScreenKey::ESCAPE) {
    mode = Mode::PLAY;
    quit_after_save = false;
    message.clear();
    return;
  }
  if (key.code == ScreenKey::INTERRUPT) {
    // Ctrl-C twice: the player means it.
    mode = Mode::DONE;
    return;
  }
  switch (letter_of(key)) {
    case 'y':
      ask(Question::SAVE, file_name);
      asked_from = Mode::PLAY;
      quit_after_save = true;
      break;
    case 'n':
      mode = Mode::DONE;
      break;
    default:
      break;
  }
}

void ScreenGame::ask(Question asked, std::string offered) {
  asked_from = mode == Mode::START ? Mode::START : Mode::PLAY;
  mode = Mode::ASK;
  question = asked;
  answer.set_text(offered);
  message.clear();
  message_name.reset();
}

void ScreenGame::ask_again(std::string reason) {
  mode = Mode::ASK;
  refuse(std::move(reason));
}

void ScreenGame::answer_question() {
  mode = asked_from;
  const std::string given = answer.text();
  const bool names_a_file = question == Question::LOAD || question == Question::SAVE;
  if (given.empty() && names_a_file) {
    return ask_again("Type a name for the file");
  }
  if (names_a_file && LineEditor::columns_of(given) == 0) {
    // Only marks and zero-width characters: a name that would show as nothing, in the messages
    // and the panel alike.
    return ask_again("Type a name that shows: this one takes no room on the screen");
  }
  switch (question) {
    case Question::GRID_SIZE:
      return found_city(given);
    case Question::LOAD:
      // A name that cannot be loaded is offered again, to be mended rather than typed anew.
      if (!load_city(given)) {
        mode = Mode::ASK;
      }
      return;
    case Question::SAVE:
      // Another file by that name is replaced only when the player says so.
      if (replaces_another_file(given, file_name)) {
        mode = Mode::REPLACE;
        return;
      }
      return save_city(given);
    case Question::JUMP:
      return jump_to(given);
  }
}

void ScreenGame::found_city(const std::string& size) {
  const std::optional<int> side = whole_number(size);
  if (!side || !CityView::is_new_city_size(*side)) {
    return ask_again("The size of a new city is an even number from " +
                     std::to_string(CityView::SMALLEST_NEW_CITY) + " to " +
                     std::to_string(CityView::LARGEST_NEW_CITY));
  }
  session.found(*side);
  start_playing();
  tell(CityView::founded(*side));
}

bool ScreenGame::load_city(const std::string& name) {
  Result<std::unique_ptr<City>> loaded = SaveFile::load(name);
  if (!loaded) {
    refuse(with_shown_name(CityView::cannot_load_named(name, loaded.error()), name));
    return false;
  }
  session.load(std::move(loaded).value());
  start_playing();
  file_name = name;
  tell(with_shown_name(CityView::loaded_named(name), name));
  return true;
}

void ScreenGame::save_city(const std::string& name) {
  if (const Result<void> saved = SaveFile::save(session.city(), name); !saved) {
    quit_after_save = false;
    return refuse(with_shown_name(CityView::cannot_save_named(name, saved.error()), name));
  }
  file_name = name;
  session.saved();
  tell(with_shown_name(CityView::saved_named(name), name));
  if (quit_after_save) {
    mode = Mode::DONE;
  }
}

void ScreenGame::jump_to(const std::string& position) {
  const std::vector<std::string_view> words = words_of(position);
  if (words.size() == 2) {
    const std::optional<int> x = whole_number(words[0]);
    const std::optional<int> y = whole_number(words[1]);
    if (x && y && session.city().is_inside({*x, *y})) {
      return place_cursor({*x, *y});
    }
  }
  const std::string last = std::to_string(session.city().get_grid_size() - 1);
  refuse(CityView::Named{"Cannot jump to \"", position, "\": give x y, each from 0 to " + last});
}

void ScreenGame::construct(const BuildingKind& kind) {
  if (const BuildingKind* there = session.city().get_kind_at(cursor)) {
    return refuse(CityView::cannot_construct_on(cursor, *there));
  }
  if (!session.city().can_construct(kind.type)) {
    return refuse(CityView::not_enough_budget(kind, session.city().get_budget()));
  }
  if (!session.construct_at(kind.type, cursor)) {
    return refuse(CityView::cannot_construct_at(cursor));
  }
  tell(CityView::constructed(kind, cursor));
}

void ScreenGame::demolish() {
  const BuildingKind* there = session.city().get_kind_at(cursor);
  if (there == nullptr) {
    return refuse(CityView::nothing_to_demolish(cursor));
  }
  if (!session.demolish_at(cursor)) {
    return refuse(CityView::cannot_demolish_at(cursor));
  }
  tell(CityView::demolished(*there, cursor));
}

void ScreenGame::next_turn() {
  const int revenue = session.next_turn();
  tell(CityView::turn_begun(session.city().get_turn(), revenue));
}

void ScreenGame::undo() {
  const std::optional<CitySession::Change> undone = session.undo();
  if (!undone) {
    return refuse("Nothing to undo");
  }
  const std::string where = CityView::position_of(undone->at);
  switch (undone->action) {
    case CityHistory::Action::CONSTRUCTION:
      return tell("Undid the " + std::string(undone->kind->name) + " built at " + where);
    case CityHistory::Action::DEMOLITION:
      return tell("Undid the demolition of the " + std::string(undone->kind->name) + " at " +
                  where);
    case CityHistory::Action::TURN:
      return tell("Undid the turn: back to turn " + std::to_string(session.city().get_turn()));
  }
}

void ScreenGame::redo() {
  const std::optional<CitySession::Change> redone = session.redo();
  if (!redone) {
    return refuse("Nothing to redo");
  }
  const std::string where = CityView::position_of(redone->at);
  switch (redone->action) {
    case CityHistory::Action::CONSTRUCTION:
      return tell("Redid the " + std::string(redone->kind->name) + " built at " + where);
    case CityHistory::Action::DEMOLITION:
      return tell("Redid the demolition of the " + std::string(redone->kind->name) + " at " +
                  where);
    case CityHistory::Action::TURN:
      return tell("Redid the turn: now turn " + std::to_string(session.city().get_turn()));
  }
}

void ScreenGame::start_playing() {
  mode = Mode::PLAY;
  cursor = view_origin = {0, 0};
}

void ScreenGame::move_cursor(int dx, int dy) {
  const int last = session.city().get_grid_size() - 1;
  place_cursor({std::clamp(cursor.x + dx, 0, last), std::clamp(cursor.y + dy, 0, last)});
}

void ScreenGame::place_cursor(const City::Coordinates& at) {
  if (session.city().is_inside(at)) {
    cursor = at;
    follow_cursor();
  }
}

void ScreenGame::follow_cursor() {
  const int size = session.city().get_grid_size();
  auto follow = [size](int& origin, int at, int room) {
    room = std::max(room, 1);
    if (at < origin) {
      origin = at;
    } else if (at >= origin + room) {
      origin = at - room + 1;
    }
    // A view made larger by a resize shows as much of the map as it can hold.
    origin = std::clamp(origin, 0, std::max(size - room, 0));
  };
  follow(view_origin.x, cursor.x, get_view_columns());
  follow(view_origin.y, cursor.y, get_view_rows());
}

void ScreenGame::refresh_preview() {
  if (!session.has_city()) {
    return;
  }
  if (!has_preview()) {
    preview_changes.reset();
    try {
      preview = session.preview_at(cursor);
      preview_changes = session.changes();
    } catch (const std::bad_alloc&) {
      // A city's trial takes no memory; were it ever short, the panel would show no preview
      // until the next key, rather than one of another cell.
    }
  }
}

bool ScreenGame::has_preview() const {
  return session.has_city() && preview_changes == session.changes() && preview.at.x == cursor.x &&
         preview.at.y == cursor.y;
}

void ScreenGame::tell(std::string words) {
  message = std::move(words);
  message_name.reset();
  refusal = false;
}

void ScreenGame::refuse(std::string words) {
  message = std::move(words);
  message_name.reset();
  refusal = true;
}

void ScreenGame::tell(const CityView::Named& words) {
  tell(words.text());
  message_name = NameSpan{words.before.size(), words.name.size()};
}

void ScreenGame::refuse(const CityView::Named& words) {
  refuse(words.text());
  message_name = NameSpan{words.before.size(), words.name.size()};
}
