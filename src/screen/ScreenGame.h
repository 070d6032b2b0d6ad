#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AnswerLine.h"
#include "BestCellsPicker.h"
#include "ChartPicker.h"
#include "City.h"
#include "CityAdvisor.h"
#include "CityHistory.h"
#include "CityKeeper.h"
#include "CitySession.h"
#include "CityView.h"
#include "HelpPager.h"
#include "LineEditor.h"
#include "MapCursor.h"
#include "MapViewport.h"
#include "OverlayPicker.h"
#include "SaveFile.h"
#include "ScreenKey.h"
#include "ScreenQuestion.h"
#include "TurnChart.h"

// The full-screen game without the screen: the city, the cursor, the part of the map in view,
// the question being asked and the message line, and what each key does to them. The layout
// composes the screen from these, and the terminal layer only draws that and reads keys, so
// all of this is played and tested as plain text.
//
// What the screen shows of it is the game's too, settled after every key and every resize: where
// the map, the answer, the chart and the help are scrolled to. Drawing reads it and changes
// nothing, so the game is the same whatever was drawn last, and at whichever size.
class ScreenGame {
 public:
  enum class Mode {
    START,          // no city yet: found one, or load one
    RECOVER,        // the start, with a game that ended unsaved offered back
    PLAY,           // the map and the cursor
    ASK,            // a line of text asked for on the message line
    QUIT_QUESTION,  // save before quitting?
    REPLACE,        // the name to save to is another file's: replace it?
    HELP,           // the keys and the kinds
    CHART,          // the city's turns since it began, one of them picked
    BEST_CELLS,     // the best cell of each kind in the whole city, one of them picked
    DONE,           // the game is over
  };

  // The longest answer kept: one byte past the longest file name, which is refused as too long.
  // Typing past it, or pasting what does not fit, is refused with the limit in words.
  static constexpr std::size_t ANSWER_LIMIT = SaveFile::MAX_NAME_LENGTH + 1;
  // Room kept for the message line, at least enough to say that memory ran short.
  static constexpr std::size_t MESSAGE_ROOM = 128;

  // Starts at the start screen, or with the city saved in `city_file`; when it cannot be
  // loaded, at the start screen with the reason. The history of each city keeps `limits`. The
  // journal, the stories and the games to recover are kept as `keeping` says: nowhere, unless
  // a front end names the state folder. Where it holds games that ended unsaved, the start
  // screen offers them first, one at a time, and the city file waits until the player goes on.
  explicit ScreenGame(const std::optional<std::string>& city_file, CityHistory::Limits limits = {},
                      CityKeeper::Keeping keeping = CityKeeper::nowhere());

  // The terminal's size, in characters; decides how much of the map is in view.
  void resize(int rows, int columns);
  // Does what the key asks. While the terminal is too small for the game, only the keys that
  // quit work (and the question they ask); the others do nothing. A key whose action runs out
  // of memory is refused with a message, and the city stays as the action found it or left it.
  void press(const ScreenKey& key);

  Mode get_mode() const { return mode; }
  bool is_done() const { return mode == Mode::DONE; }
  int get_rows() const { return rows; }
  int get_columns() const { return columns; }
  bool fits() const;

  // The city; null at the start screen.
  const City* get_city() const { return session.has_city() ? &session.city() : nullptr; }
  const City::Coordinates& get_cursor() const { return map.at(); }
  // The part of the map in view.
  const MapViewport& get_viewport() const { return map.view(); }
  // What the next turn will really do to the population and the budget, read with the outlook.
  const City::NextTurn& get_next_turn() const { return session.next_turn_figures(); }
  // The chart of the city's figures turn by turn since it was founded or loaded, and the turn
  // picked on it (an index into its records; the last when the chart opens).
  TurnChart get_chart() const { return TurnChart(session.turns()); }
  std::size_t get_chart_pick() const { return chart.pick(); }
  // The first of the chart's records in view: scrolled as little as keeps the picked one in view,
  // as many as the terminal's width holds (TurnChart::room).
  std::size_t get_chart_first() const { return chart.first(); }
  // Whether the terminal takes UTF-8, so that the chart may use block elements.
  void set_utf8(bool takes_utf8) { utf8 = takes_utf8; }
  bool is_utf8() const { return utf8; }
  // What the next turn will bring: read once after every change to the city, so that moving
  // the cursor never passes over every building.
  const City::Outlook& get_outlook() const { return session.outlook(); }
  bool shows_long_information() const { return long_information; }
  // What each action that the cell under the cursor allows would leave the city's figures at:
  // worked out after a key only when the cursor or the city changed, so that a redraw costs
  // nothing. Only once there is a city.
  const CitySession::Preview& get_preview() const { return preview; }
  // Whether the preview is that of the cell under the cursor, in the city as it stands.
  bool has_preview() const;
  // The overlay on the map, if any, with its figures for the part of the map in view: worked out
  // after a key only when the overlay, the view or the city changed.
  const OverlayPicker& get_overlay() const { return overlay; }
  // The best cell of each kind, found when the list opened, and the kind picked on it.
  const BestCellsPicker& get_best_cells() const { return best_cells; }
  // Why growth stopped or the budget lies idle, and the build that would help most: worked out
  // once after every change to the city, so that a key that changes nothing costs nothing; the
  // build is looked for over the whole city where it has at most City::CHECKED_CELLS cells, and
  // on a larger one the line points to the list of best cells instead. Null until it could be
  // worked out.
  const CityAdvisor::Advice* get_advice() const {
    return session.has_city() && advice_changes == session.changes() ? &advice : nullptr;
  }
  // The advice in words (AdvisorLine), its forms from the longest down; none where there is
  // nothing to say, or no advice could be worked out.
  const std::vector<std::string>& get_advice_line() const { return advice_line; }
  // The page of the hint line, where it cannot hold every hint at once: Tab shows the next.
  std::size_t get_hint_page() const { return hint_page; }
  // Whether the city differs from the one founded, loaded or saved: undoing back to it counts
  // as no change.
  bool has_unsaved_changes() const { return session.has_unsaved_changes(); }
  // Whether the save being asked for is the one offered before quitting.
  bool saves_before_quitting() const {
    return (mode == Mode::ASK || mode == Mode::REPLACE) && quit_after_save;
  }

  // The message line: what the last request did, or why it was refused.
  const std::string& get_message() const { return message; }
  bool message_is_refusal() const { return refusal; }
  // Where the message quotes a name (a file's, or an answer), in bytes: a screen short of room
  // shortens the name and keeps the message's words whole. Nothing when it quotes none.
  struct NameSpan {
    std::size_t at;
    std::size_t size;
  };
  const std::optional<NameSpan>& get_message_name() const { return message_name; }
  // A file's name as the screen shows it, in the panel and the messages: its control characters
  // escaped (CityView::shown_name), and in quotes when it begins or ends with a space, which
  // would otherwise be lost among the blanks of the line.
  static std::string shown_file_name(std::string_view name);
  // The question asked before a save replaces another file, which names it.
  CityView::Named get_replace_question() const;
  // The words of the question being asked (in Mode::ASK), and the answer typed so far.
  std::string get_prompt() const;
  const std::string& get_answer() const { return answer.text(); }
  // The answer as the message line shows it beside the question (ScreenGeometry::prompt), in a
  // view `width` columns wide, scrolled as little as the caret needed since the question opened.
  LineEditor::View answer_view(int width) const { return answer.view(width); }
  // The first line of the help in view, no further than its last page (HelpText at the
  // terminal's width), and how many of its lines a terminal of `rows` shows at a time.
  int get_help_top() const { return help.top(); }
  static int help_room(int rows) { return std::max(rows - 1, 1); }

  // The name the city was last loaded from or saved to, offered for the next save.
  const std::string& get_file_name() const { return file_name; }

  // The game that ended unsaved offered on the start screen (Mode::RECOVER), and the keys that
  // answer it; the games still running, named on the start screen. Their times are told as of
  // the game's start.
  std::optional<CityView::Named> get_offer() const;
  // The file the offered city was written to in an emergency, on a line of its own.
  std::optional<CityView::Named> get_offer_rescue() const;
  std::vector<std::string> get_offer_keys() const;
  std::vector<CityView::Named> get_playing() const;
  // The journal made durable where it is due (before the game waits for a key, with no key
  // waiting; under a stream of keys once a second); true where its failure now has something
  // to say on the message line.
  bool sync_journal(bool keys_waiting);
  // The game ends with no one asked (a signal, a terminal gone): where the city had unsaved
  // changes its journal stays, for the next game to offer, with the file they were written to
  // in an emergency (`rescued_to`, if any); otherwise it goes.
  void end_unasked(const std::optional<std::string>& rescued_to);

 private:
  void press_key(const ScreenKey& key);
  void press_at_start(const ScreenKey& key);
  void press_at_offer(const ScreenKey& key);
  // Past the offers: the city file named at the start, if any, is loaded.
  void go_on();
  // The offer on the screen, while there is one.
  const Recovery::Entry* offer() const;
  // The name of a file that the journal names, as a save from here reaches it: the name given,
  // where it still leads there, or else its real path.
  static std::string name_here(const JournalRecord::FileState& file);
  // The game ends: nothing is left to recover.
  void finish();
  // After an action or a save: a failure of the journal takes the message line, once.
  void tell_journal_failure();
  void press_in_play(const ScreenKey& key);
  void press_in_answer(const ScreenKey& key);
  void press_at_quit_question(const ScreenKey& key);
  void press_at_replace_question(const ScreenKey& key);
  void press_in_chart(const ScreenKey& key);
  void open_best_cells();
  // Picks a kind, jumps to its cell on Enter, or goes back to the map.
  void press_in_best_cells(const ScreenKey& key);
  void open_help();
  // Scrolls the help, or goes back to where it was opened from.
  void press_in_help(const ScreenKey& key);
  // Quits at once, or asks first when the city changed since it was last saved.
  void ask_to_quit();

  void ask(ScreenQuestion::Kind asked, std::string offered);
  void answer_question();
  // Keeps the question open with what was typed, and says why it was refused.
  void ask_again(std::string reason);
  void found_city(const std::string& size);
  // False, with the reason on the message line, when the city cannot be loaded.
  bool load_city(const std::string& name);
  void save_city(const std::string& name);
  void jump_to(const std::string& position);

  void construct(const BuildingKind& kind);
  void demolish();
  void next_turn();
  void undo();
  void redo();
  // A city founded or loaded: the game plays it with the cursor at its corner.
  void start_playing();

  // The preview of the cell under the cursor, worked out again if it is out of date.
  void refresh_preview();
  // The overlay's figures and the advice, each worked out again if it is out of date; on a lack
  // of memory, none until the next key.
  void refresh_overlay_and_advice();
  // Brings what the screen shows into view after a key or a resize: the answer's caret, the
  // chart's pick and the help's last page, each only where the screen shows it.
  void settle();

  void tell(std::string words);
  void refuse(std::string words);
  // The same for a message that quotes a name.
  void tell(const CityView::Named& words);
  void refuse(const CityView::Named& words);

  Mode mode = Mode::START;
  int rows = 24;
  int columns = 80;
  // The city, its history, its outlook and its story: every action goes through it.
  CitySession session;
  // The cursor, and the part of the map in view.
  MapCursor map;
  bool utf8 = false;
  bool long_information = false;
  std::string message;
  bool refusal = false;
  std::optional<NameSpan> message_name;
  ScreenQuestion::Kind question = ScreenQuestion::GRID_SIZE;
  AnswerLine answer{ANSWER_LIMIT};
  // What the game keeps on disk: the journal, the stories, the games to recover, what it knows
  // of its file.
  CityKeeper keeper;
  // The offer on the screen (an index into the keeper's), and the city file to load after them.
  std::size_t offer_index = 0;
  std::optional<std::string> pending_file;
  // The question asked before a save replaces a file, as it was when asked.
  CityKeeper::Question replace_question;
  // Where an answered or cancelled question goes back to, and whether a save ends the game.
  Mode asked_from = Mode::START;
  bool quit_after_save = false;
  std::string file_name;
  CitySession::Preview preview;
  // The session's count of changes when the preview was worked out; none yet at first.
  std::optional<std::uint64_t> preview_changes;
  // The turn picked on the chart, and the first in view.
  ChartPicker chart;
  // Where the help goes back to, and its first line in view.
  Mode help_from = Mode::PLAY;
  HelpPager help;
  OverlayPicker overlay;
  BestCellsPicker best_cells;
  CityAdvisor::Advice advice;
  std::vector<std::string> advice_line;
  // The session's count of changes when the advice was worked out; none yet at first.
  std::optional<std::uint64_t> advice_changes;
  std::size_t hint_page = 0;
};
