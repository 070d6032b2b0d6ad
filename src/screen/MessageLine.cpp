#include "MessageLine.h"

#include <string>
#include <string_view>

#include "Canvas.h"
#include "CityView.h"
#include "LineEditor.h"
#include "ScreenGame.h"
#include "ScreenGeometry.h"
#include "ScreenText.h"
#include "Utf8Text.h"

namespace {

using Mode = ScreenGame::Mode;

// The question and the answer typed so far, with the caret where it stands in the answer. The
// answer scrolls by display columns, so that wide characters and combining marks sit where the
// terminal draws them; a question too long to leave the answer room is shown by its end.
void draw_prompt(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  const std::string prompt = game.get_prompt();
  const ScreenGeometry::Prompt room = ScreenGeometry::prompt(Utf8Text::columns_of(prompt), columns);
  const LineEditor::View answer = game.answer_view(room.answer_columns);
  canvas.put(row, 0, Utf8Text::tail(prompt, room.question_columns));
  canvas.put(row, room.question_columns, answer.text);
  canvas.place_caret(row, room.question_columns + answer.caret_column);
}

}  // namespace

void MessageLine::draw_told(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  const std::string& message = game.get_message();
  const char paint =
      game.message_is_refusal() ? ScreenFrame::PAINT_REFUSAL : ScreenFrame::PAINT_PLAIN;
  const std::string_view text = message;
  std::string shown;
  if (const auto& name = game.get_message_name()) {
    shown = ScreenText::fitted_name(text.substr(0, name->at), text.substr(name->at, name->size),
                                    text.substr(name->at + name->size), columns, game.is_utf8());
  } else {
    shown = ScreenText::fitted_name("", "", text, columns, game.is_utf8());
  }
  canvas.put(row, 0, shown, paint);
}

void MessageLine::draw(Canvas& canvas, const ScreenGame& game, int row, int columns) {
  if (game.get_mode() == Mode::ASK) {
    draw_prompt(canvas, game, row, columns);
  } else if (game.get_mode() == Mode::QUIT_QUESTION) {
    canvas.put(row, 0,
               ScreenText::first_fitting(
                   {"Save before quitting? (y/n/Esc)", "Save? (y/n/Esc)", "y/n/Esc"}, columns));
  } else if (game.get_mode() == Mode::REPLACE) {
    const CityView::Named question = game.get_replace_question();
    canvas.put(row, 0,
               ScreenText::fitted_name(question.before, question.name, question.after, columns,
                                       game.is_utf8()));
  } else {
    draw_told(canvas, game, row, columns);
  }
}
