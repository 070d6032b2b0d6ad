#include "ScreenGame.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "AdvisorLine.h"
#include "BuildingKind.h"
#include "CityView.h"
#include "FileText.h"
#include "HelpText.h"
#include "RecoveryView.h"
#include "SaveFile.h"
#include "ScreenGeometry.h"
#include "ScreenKeys.h"
#include "Utf8Text.h"

namespace {

// The key's letter in lower case, or 0 for anything but a single ASCII character.
char letter_of(const ScreenKey& key) {
  return key.code == ScreenKey::TEXT && key.text.size() == 1 ? ScreenKeys::lower(key.text[0])
                                                             : '\0';
}

// A message that quotes a file's name, with the name as the screen shows it.
CityView::Named with_shown_name(CityView::Named words, std::string_view name) {
  words.name = ScreenGame::shown_file_name(name);
  return words;
}

}  // namespace

std::string ScreenGame::shown_file_name(std::string_view name) {
  const std::string shown = CityView::shown_name(name);
  const bool hidden_space = !name.empty() && (name.front() == ' ' || name.back() == ' ');
  return hidden_space ? '"' + shown + '"' : shown;
}

CityView::Named ScreenGame::get_replace_question() const {
  return with_shown_name(RecoveryView::replace_question(answer.text(), replace_question),
                         answer.text());
}

ScreenGame::ScreenGame(const std::optional<std::string>& city_file, CityHistory::Limits limits,
                       CityKeeper::Keeping keeping)
    : session(limits), keeper(std::move(keeping)) {
  // Room for the message that memory ran short, so that saying it needs no more.
  message.reserve(MESSAGE_ROOM);
  tell_journal_failure();
  if (!keeper.offers().empty()) {
    mode = Mode::RECOVER;
    pending_file = city_file;
  } else if (city_file) {
    load_city(*city_file);
  }
  refresh_preview();
  refresh_overlay_and_advice();
  settle();
}

const Recovery::Entry* ScreenGame::offer() const {
  return mode == Mode::RECOVER && offer_index < keeper.offers().size()
             ? &keeper.offers()[offer_index]
             : nullptr;
}

std::string ScreenGame::name_here(const JournalRecord::FileState& file) {
  if (file.name.empty() || file.real_path.empty() ||
      FileText::real_path(file.name) == file.real_path) {
    return file.name;
  }
  return file.real_path;
}

std::optional<CityView::Named> ScreenGame::get_offer() const {
  const Recovery::Entry* shown = offer();
  if (shown == nullptr) {
    return std::nullopt;
  }
  const std::string name = name_here(shown->file);
  return with_shown_name(
      RecoveryView::offered(*shown, keeper.started(), offer_index + 1, keeper.offers().size()),
      name);
}

std::optional<CityView::Named> ScreenGame::get_offer_rescue() const {
  const Recovery::Entry* shown = offer();
  if (shown == nullptr || shown->rescued.empty()) {
    return std::nullopt;
  }
  return with_shown_name(*RecoveryView::offered_rescue(*shown), name_here(shown->rescued.back()));
}

std::vector<std::string> ScreenGame::get_offer_keys() const {
  const Recovery::Entry* shown = offer();
  if (shown == nullptr) {
    return {};
  }
  if (shown->file.name.empty()) {
    return {"r recover", "d discard", "Esc go on"};
  }
  return {"r recover", "o open the saved file", "d discard", "Esc go on"};
}

std::vector<CityView::Named> ScreenGame::get_playing() const {
  std::vector<CityView::Named> playing;
  for (const Recovery::Entry& entry : keeper.running()) {
    playing.push_back(
        with_shown_name(RecoveryView::playing(entry, keeper.started()), name_here(entry.file)));
  }
  return playing;
}

bool ScreenGame::sync_journal(bool keys_waiting) {
  keeper.sync_if_due(keys_waiting);
  const std::string before = message;
  tell_journal_failure();
  return message != before;
}

void ScreenGame::tell_journal_failure() {
  if (const std::optional<std::string> failure = keeper.unsaid_failure()) {
    refuse(RecoveryView::journal_failed(*failure));
  }
}

void ScreenGame::end_unasked(const std::optional<std::string>& rescued_to) {
  if (!session.has_city() || !session.has_unsaved_changes()) {
    keeper.finish();
    return;
  }
  if (rescued_to) {
    keeper.rescued(*rescued_to);
  }
  keeper.sync_if_due(false);
}

void ScreenGame::finish() {
  mode = Mode::DONE;
  keeper.finish();
}

void ScreenGame::resize(int new_rows, int new_columns) {
  rows = new_rows;
  columns = new_columns;
  if (session.has_city()) {
    map.fit(session.city().get_grid_size(), rows, columns);
  }
  refresh_preview();
  refresh_overlay_and_advice();
  settle();
}

bool ScreenGame::fits() const {
  return ScreenGeometry::fits(rows, columns);
}

std::string ScreenGame::get_prompt() const {
  return ScreenQuestion::prompt(question);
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
  // Whatever the key did, even one that ran out of memory: the preview needs none, and neither
  // does the view.
  refresh_preview();
  refresh_overlay_and_advice();
  settle();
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
    case Mode::RECOVER:
      press_at_offer(key);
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
    case Mode::BEST_CELLS:
      press_in_best_cells(key);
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
      ask(ScreenQuestion::GRID_SIZE, "");
      break;
    case 'l':
      ask(ScreenQuestion::LOAD, file_name);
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

void ScreenGame::press_at_offer(const ScreenKey& key) {
  const Recovery::Entry shown = *offer();
  const std::string name = name_here(shown.file);
  switch (letter_of(key)) {
    case 'r': {
      const Result<CityKeeper::Recovered> recovered = keeper.recover(shown, session);
      if (!recovered) {
        return refuse(with_shown_name(RecoveryView::cannot_recover(name, recovered.error()), name));
      }
      start_playing();
      file_name = name;
      tell(with_shown_name(
          RecoveryView::recovered(name, session.city().get_turn(),
                                  recovered.value().actions_after_save, recovered.value().stopped),
          name));
      return tell_journal_failure();
    }
    case 'o':
      if (name.empty()) {
        return refuse(RecoveryView::NO_FILE_TO_OPEN);
      }
      // The offer stays where the file cannot be loaded, the reason with it.
      load_city(name);
      return;
    case 'd':
      keeper.discard(shown);
      tell(with_shown_name(RecoveryView::discarded(name), name));
      if (++offer_index >= keeper.offers().size()) {
        go_on();
      }
      return;
    default:
      break;
  }
  if (key.code == ScreenKey::INTERRUPT) {
    mode = Mode::DONE;
    return;
  }
  // Any other key goes on as the start would have: with the city file named, that is to load
  // it (the key was pressed before the map showed, and acts on nothing); without, the key is
  // the start screen's, and Esc only goes on.
  const bool had_file = pending_file.has_value();
  go_on();
  if (!had_file && key.code != ScreenKey::ESCAPE) {
    press_at_start(key);
  }
}

void ScreenGame::go_on() {
  mode = Mode::START;
  if (const std::optional<std::string> file = std::exchange(pending_file, std::nullopt)) {
    load_city(*file);
  }
}

void ScreenGame::press_in_play(const ScreenKey& key) {
  if (map.press(key)) {
    return;
  }
  switch (key.code) {
    case ScreenKey::INTERRUPT:
      return ask_to_quit();
    case ScreenKey::PASTE:
      // A paste holds letters that would build, demolish and play turns by the hundred.
      return refuse(key.paste.unended
                        ? "Paste with no end, ended after a second: not played as keys"
                        : "Pasted text is not played as keys: type the keys one by one");
    case ScreenKey::INVALID:
      return refuse(AnswerLine::left_out(key.text));
    case ScreenKey::ENTER:
    case ScreenKey::ESCAPE:
      return;
    case ScreenKey::TAB:
      ++hint_page;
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
  if (const BuildingKind* kind = ScreenKeys::kind_of(key)) {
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
      return ask(ScreenQuestion::SAVE, file_name);
    case ScreenKeys::Action::JUMP:
      return ask(ScreenQuestion::JUMP, "");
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
      return chart.open(session.turns().size());
    case ScreenKeys::Action::OVERLAY:
      return overlay.next();
    case ScreenKeys::Action::BEST_CELLS:
      return open_best_cells();
  }
}

void ScreenGame::open_best_cells() {
  best_cells.open(session.best_cells(CityArea::whole(session.city())));
  mode = Mode::BEST_CELLS;
}

void ScreenGame::press_in_best_cells(const ScreenKey& key) {
  if (best_cells.press(key)) {
    return;
  }
  mode = Mode::PLAY;
  if (key.code == ScreenKey::ENTER) {
    if (const std::optional<Coordinates> cell = best_cells.cell()) {
      map.place(*cell);
    }
  } else if (key.code == ScreenKey::INTERRUPT) {
    ask_to_quit();
  }
}

void ScreenGame::open_help() {
  help_from = mode;
  mode = Mode::HELP;
  help.open();
}

void ScreenGame::press_in_help(const ScreenKey& key) {
  // A page keeps one line of the last in view, for the eye to follow.
  if (help.press(key, std::max(rows - 2, 1))) {
    return;
  }
  mode = help_from;
  if (key.code == ScreenKey::INTERRUPT) {
    ask_to_quit();
  }
}

void ScreenGame::press_in_chart(const ScreenKey& key) {
  if (chart.press(key, session.turns().size())) {
    return;
  }
  mode = Mode::PLAY;
  if (key.code == ScreenKey::INTERRUPT) {
    ask_to_quit();
  }
}

// With no city yet, or nothing unsaved, the game ends at once.
void ScreenGame::ask_to_quit() {
  if (has_unsaved_changes()) {
    mode = Mode::QUIT_QUESTION;
  } else {
    finish();
  }
}

void ScreenGame::press_in_answer(const ScreenKey& key) {
  if (const AnswerLine::Edit edit = answer.press(key); edit.edited) {
    if (!edit.refusal.empty()) {
      refuse(edit.refusal);
    }
    return;
  }
  switch (key.code) {
    case ScreenKey::KEYPAD:  // its Enter: the answer types its other keys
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
    default:
      return;
  }
}

void ScreenGame::press_at_replace_question(const ScreenKey& key) {
  if (letter_of(key) == 'y') {
    // The answer holds for the file it was asked of: what stands there now is looked at again,
    // and another question is asked where it is another.
    const std::optional<CityKeeper::Question> now = keeper.question_for(answer.text());
    if (now && *now != replace_question) {
      replace_question = *now;
      return;
    }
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
    // Ctrl-C twice: the player means it, as with n.
    finish();
    return;
  }
  switch (letter_of(key)) {
    case 'y':
      ask(ScreenQuestion::SAVE, file_name);
      asked_from = Mode::PLAY;
      quit_after_save = true;
      break;
    case 'n':
      finish();
      break;
    default:
      break;
  }
}

void ScreenGame::ask(ScreenQuestion::Kind asked, std::string offered) {
  asked_from = mode == Mode::START ? Mode::START : Mode::PLAY;
  mode = Mode::ASK;
  question = asked;
  answer.offer(offered);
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
  const bool names_a_file = ScreenQuestion::names_a_file(question);
  if (given.empty() && names_a_file) {
    return ask_again("Type a name for the file");
  }
  if (names_a_file && Utf8Text::columns_of(given) == 0) {
    // Only marks and zero-width characters: a name that would show as nothing, in the messages
    // and the panel alike.
    return ask_again("Type a name that shows: this one takes no room on the screen");
  }
  switch (question) {
    case ScreenQuestion::GRID_SIZE:
      return found_city(given);
    case ScreenQuestion::LOAD:
      // A name that cannot be loaded is offered again, to be mended rather than typed anew.
      if (!load_city(given)) {
        mode = Mode::ASK;
      }
      return;
    case ScreenQuestion::SAVE:
      // A file that the game did not read is replaced only when the player says so.
      if (const std::optional<CityKeeper::Question> asked = keeper.question_for(given)) {
        replace_question = *asked;
        mode = Mode::REPLACE;
        return;
      }
      return save_city(given);
    case ScreenQuestion::JUMP:
      return jump_to(given);
  }
}

void ScreenGame::found_city(const std::string& size) {
  const std::optional<int> side = ScreenQuestion::grid_size(size);
  if (!side || !CityView::is_new_city_size(*side)) {
    return ask_again("The size of a new city is an even number from " +
                     std::to_string(CityView::SMALLEST_NEW_CITY) + " to " +
                     std::to_string(CityView::LARGEST_NEW_CITY));
  }
  keeper.found(*side, session);
  start_playing();
  tell(CityView::founded(*side));
  tell_journal_failure();
}

bool ScreenGame::load_city(const std::string& name) {
  const Result<CityKeeper::Load> loaded = keeper.load(name, session);
  if (!loaded) {
    refuse(with_shown_name(CityView::cannot_load_named(name, loaded.error()), name));
    return false;
  }
  start_playing();
  file_name = name;
  const CityKeeper::Load& found = loaded.value();
  if (found.playing) {
    refuse(with_shown_name(
        RecoveryView::loaded_while_played(name, found.playing->game->process.pid), name));
  } else if (found.story == CityKeeper::Load::Story::CONTINUED) {
    tell(with_shown_name(RecoveryView::loaded_with_story(name), name));
  } else if (found.story == CityKeeper::Load::Story::STALE) {
    tell(with_shown_name(RecoveryView::loaded_story_stale(name), name));
  } else if (found.story == CityKeeper::Load::Story::UNREPLAYED) {
    tell(with_shown_name(RecoveryView::loaded_story_unreplayed(name, found.reason), name));
  } else {
    tell(with_shown_name(CityView::loaded_named(name), name));
  }
  tell_journal_failure();
  return true;
}

void ScreenGame::save_city(const std::string& name) {
  if (const Result<void> saved = keeper.save(name, session); !saved) {
    quit_after_save = false;
    return refuse(with_shown_name(CityView::cannot_save_named(name, saved.error()), name));
  }
  file_name = name;
  tell(with_shown_name(CityView::saved_named(name), name));
  tell_journal_failure();
  if (quit_after_save) {
    finish();
  }
}

void ScreenGame::jump_to(const std::string& position) {
  if (const std::optional<Coordinates> at = ScreenQuestion::position(position);
      at && session.city().is_inside(*at)) {
    return map.place(*at);
  }
  const std::string last = std::to_string(session.city().get_grid_size() - 1);
  refuse(CityView::Named{"Cannot jump to \"", position, "\": give x y, each from 0 to " + last});
}

void ScreenGame::construct(const BuildingKind& kind) {
  if (const BuildingKind* there = session.city().get_kind_at(map.at())) {
    return refuse(CityView::cannot_construct_on(map.at(), *there));
  }
  if (!session.city().can_construct(kind.type)) {
    return refuse(CityView::not_enough_budget(kind, session.city().get_budget()));
  }
  if (!session.construct_at(kind.type, map.at())) {
    return refuse(CityView::cannot_construct_at(map.at()));
  }
  keeper.built(session, kind.type, map.at());
  tell(CityView::constructed(kind, map.at()));
  tell_journal_failure();
}

void ScreenGame::demolish() {
  const BuildingKind* there = session.city().get_kind_at(map.at());
  if (there == nullptr) {
    return refuse(CityView::nothing_to_demolish(map.at()));
  }
  if (!session.demolish_at(map.at())) {
    return refuse(CityView::cannot_demolish_at(map.at()));
  }
  keeper.demolished(session, map.at());
  tell(CityView::demolished(*there, map.at()));
  tell_journal_failure();
}

void ScreenGame::next_turn() {
  const int revenue = session.next_turn();
  keeper.turned(session);
  tell(CityView::turn_begun(session.city().get_turn(), revenue));
  tell_journal_failure();
}

void ScreenGame::undo() {
  if (const std::optional<CitySession::Change> undone = session.undo()) {
    keeper.undone(session);
    tell(CityView::undone(*undone, session.city().get_turn()));
    return tell_journal_failure();
  }
  refuse("Nothing to undo");
}

void ScreenGame::redo() {
  if (const std::optional<CitySession::Change> redone = session.redo()) {
    keeper.redone(session);
    tell(CityView::redone(*redone, session.city().get_turn()));
    return tell_journal_failure();
  }
  refuse("Nothing to redo");
}

void ScreenGame::start_playing() {
  mode = Mode::PLAY;
  overlay.off();
  map.reset();
  map.fit(session.city().get_grid_size(), rows, columns);
}

void ScreenGame::refresh_preview() {
  if (!session.has_city()) {
    return;
  }
  if (!has_preview()) {
    preview_changes.reset();
    try {
      preview = session.preview_at(map.at());
      preview_changes = session.changes();
    } catch (const std::bad_alloc&) {
      // A city's trial takes no memory; were it ever short, the panel would show no preview
      // until the next key, rather than one of another cell.
    }
  }
}

void ScreenGame::refresh_overlay_and_advice() {
  if (!session.has_city()) {
    return;
  }
  const MapViewport& view = map.view();
  overlay.refresh(session, {view.origin(), view.columns(), view.rows()});
  if (advice_changes == session.changes()) {
    return;
  }
  const City& city = session.city();
  // On a large city the advisor gives the reason alone, from the running figures, and points to
  // the list of best cells, which looks over the whole city when asked: a search after every
  // change would cost every key that changes the city tens of microseconds, and more.
  const std::size_t cells = static_cast<std::size_t>(city.get_grid_size()) *
                            static_cast<std::size_t>(city.get_grid_size());
  const std::optional<CityArea> area =
      cells <= City::CHECKED_CELLS ? std::optional(CityArea::whole(city)) : std::nullopt;
  advice_changes.reset();
  advice_line.clear();
  if (!area && !city.running_sums()) {
    // Nor, there, where the city's figures are read building by building (populations no play
    // makes): the advisor would read them all again.
    advice = CityAdvisor::Advice{};
    advice_changes = session.changes();
    return;
  }
  try {
    advice = session.advice(area);
    advice_line = AdvisorLine::forms(advice);
    if (!advice_line.empty() && !advice.looked_for_help) {
      for (const ScreenKeys::Command& command : ScreenKeys::COMMANDS) {
        if (command.action == ScreenKeys::Action::BEST_CELLS) {
          for (std::string& form : advice_line) {
            form.append("; ").append(1, command.key).append(" ").append(command.hint);
          }
        }
      }
    }
    advice_changes = session.changes();
  } catch (const std::bad_alloc&) {
    advice_line.clear();
    // No advice until a key finds the memory.
  }
}

void ScreenGame::settle() {
  if (mode == Mode::ASK && (fits() || saves_before_quitting())) {
    answer.follow_caret(
        ScreenGeometry::prompt(Utf8Text::columns_of(get_prompt()), columns).answer_columns);
  }
  if (!fits()) {
    return;  // nothing but the notice, and the question of quitting
  }
  if (mode == Mode::CHART) {
    chart.settle(get_chart().room(columns), session.turns().size());
  }
  if (mode == Mode::HELP) {
    help.settle(static_cast<int>(HelpText::lines(columns).size()), help_room(rows));
  }
}

bool ScreenGame::has_preview() const {
  return session.has_city() && preview_changes == session.changes() && preview.at.x == map.at().x &&
         preview.at.y == map.at().y;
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
