#include "AnswerLine.h"

#include <vector>

#include "CityView.h"

namespace {

// Whether the character may stand in an answer: control characters may not, so that a file
// name typed on the screen is shown as it is.
bool is_printable(const std::string& character) {
  return !character.empty() && static_cast<unsigned char>(character[0]) >= 0x20 &&
         character[0] != 0x7f;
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

}  // namespace

std::string AnswerLine::left_out(const std::string& bytes) {
  constexpr std::size_t NAMED = 4;
  return "Left out: " + CityView::shown_name(bytes.substr(0, NAMED)) +
         (bytes.size() > NAMED ? "..." : "") + ", not text in this terminal";
}

AnswerLine::Edit AnswerLine::press(const ScreenKey& key) {
  switch (key.code) {
    case ScreenKey::TEXT:
      return {true, is_printable(key.text) ? type(key) : ""};
    case ScreenKey::PASTE:
      return {true, type(key)};
    case ScreenKey::KEYPAD:
      // The keypad's keys type as the main keys do; its Enter answers.
      if (key.text == "\r") {
        return {};
      }
      return press(ScreenKey::typed(key.text));
    case ScreenKey::TAB:
      return {true, "Left out: a Tab, which an answer cannot hold"};
    case ScreenKey::INVALID:
      return {true, left_out(key.text)};
    case ScreenKey::LEFT:
      line.left();
      return {true, ""};
    case ScreenKey::RIGHT:
      line.right();
      return {true, ""};
    case ScreenKey::HOME:
      line.home();
      return {true, ""};
    case ScreenKey::END:
      line.end();
      return {true, ""};
    case ScreenKey::DELETE:
      line.delete_forward();
      return {true, ""};
    case ScreenKey::BACKSPACE:
      line.delete_backward();
      return {true, ""};
    case ScreenKey::CONTROL:
      break;
    default:
      return {};
  }
  switch (key.text.empty() ? '\0' : key.text[0]) {
    case 'a':
      line.home();
      break;
    case 'e':
      line.end();
      break;
    case 'b':
      line.left();
      break;
    case 'f':
      line.right();
      break;
    case 'd':
      line.delete_forward();
      break;
    case 'h':
      line.delete_backward();
      break;
    case 'u':
      line.kill_to_start();
      break;
    case 'k':
      line.kill_to_end();
      break;
    case 'w':
      line.kill_word_before();
      break;
    default:
      return {};
  }
  return {true, ""};
}

std::string AnswerLine::type(const ScreenKey& key) {
  const std::string limit = std::to_string(line.limit());
  if (key.code == ScreenKey::TEXT) {
    if (key.text.size() > line.room()) {
      return "Not typed: an answer holds at most " + limit + " bytes";
    }
    line.insert(key.text);
    return "";
  }
  // A paste goes in whole at the caret, or not at all: half a name is worse than none. Its
  // controls (a line's end) are left out, and said to be.
  if (key.paste.cut || !line.insert_whole(key.text)) {
    return "Not pasted: an answer holds at most " + limit + " bytes";
  }
  const std::string lost = left_out_of_paste(key);
  if (key.paste.unended) {
    return "The paste had no end: taken as ended after a second" +
           (lost.empty() ? std::string() : "; left out: " + lost);
  }
  return lost.empty() ? "" : "Left out: " + lost;
}
