// The decoder of the terminal's bytes, against the bytes that real terminals send: each row of
// the table is fed whole and then one byte at a time, and must give the same keys both ways.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "KeyDecoder.h"

// How a key shows in a failure: its code's number and what it carries.
void PrintTo(const ScreenKey& key, std::ostream* out) {
  *out << "{code " << static_cast<int>(key.code);
  // The code is always shown, and the parts below only when they hold something, so two keys that
  // differ in one part are easy to tell apart in a failure.
  if (!key.text.empty()) {
    *out << " text \"";
    // Text may hold bytes a terminal would act on or garble, so only printable ASCII (0x20 to
    // 0x7E) is written as it stands. The two bytes of U+00E9 show as \xc3\xa9.
    for (const char c : key.text) {
      // Where plain char is signed, 0xE9 is a negative number and would widen to an int printed as
      // ffffffe9; through unsigned char it prints as e9. The stream's hex mode lasts until
      // changed, hence the return to decimal after each byte: the numbers printed further down
      // rely on it.
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7f) {
        *out << c;
      } else {
        *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
      }
    }
    *out << '"';
  }
  // Zero stands for no number here, so a key whose number really is 0 prints the same as one
  // without any.
  if (key.number != 0) {
    *out << " number " << key.number;
  }
  // Compared with a default Paste, so the losses show only if there were some. For the row that
  // pastes one 0xFF before its text this prints "paste lost 1", with neither "cut" nor "unended".
  if (key.paste != ScreenKey::Paste{}) {
    *out << " paste lost " << key.paste.no_text << (key.paste.cut ? " cut" : "")
         << (key.paste.unended ? " unended" : "");
  }
  // Row and column count from 0, while the terminal's reports count from 1 and give the column
  // first: the report 0;12;5 shows here as "at 4,11".
  if (key.code == ScreenKey::MOUSE) {
    *out << " button " << static_cast<int>(key.mouse.button)
         << (key.mouse.pressed ? " down" : " up") << " at " << key.mouse.row << ","
         << key.mouse.column;
  }
  *out << '}';
}

namespace {

using Key = ScreenKey;
using Keys = std::vector<Key>;
using Button = Key::Button;

// The three helpers below only shorten the table. Each goes through ScreenKey's own factory, so an
// expected key is built by the same code as any other user of that factory gets, and is compared
// by ScreenKey's equality.
Key pressed(Key::Code code) {
  return Key::pressed(code);
}
Key typed(const std::string& text) {
  return Key::typed(text);
}
// Bytes left out as no text, named in one key.
Key invalid(const std::string& bytes) {
  return Key::invalid(bytes);
}

// One line of the table, filled as an aggregate: the order of the fields is the order of the
// values in each row. A row that leaves out the last one is decoded as UTF-8, so rows for a locale
// of single bytes must end in false.
struct Row {
  // The first two fields go only into the failure message; the decoder is never told which
  // terminal the bytes are from, so one set of rules has to satisfy the rows of every terminal.
  const char* terminal;
  const char* what;
  // A string made from a bare literal ends at its first NUL. A row that holds one must give the
  // length as well, as the row of "\0y" does with 2; without it the row would test an empty input.
  std::string bytes;
  // The keys in the order they must come. An empty list is a real expectation: the bytes are read
  // and dropped without a key, as for a reply of the terminal.
  Keys keys;
  // The locale: UTF-8, or one of single bytes.
  bool utf8 = true;
};

// Feeds all the bytes, then says the input went quiet.
Keys decode_whole(const std::string& bytes, bool utf8 = true) {
  // A new decoder for each call, so that a sequence or paste left open by one row cannot colour
  // the next.
  KeyDecoder decoder(utf8);
  Keys keys = decoder.feed(bytes);
  // Some input is settled only by quiet: a lone ESC could still begin an arrow, so it becomes
  // Escape here and not in the feed. The flush adds such a key to the end of the same list, after
  // those already decoded.
  decoder.flush(keys);
  return keys;
}

// Splits the input at every place where a read from the terminal could split it. An arrow,
// "\x1b[A", comes as three feeds, and a decoder that gave a key for the first or second would fail
// here while passing when fed whole.
Keys decode_bytewise(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  Keys keys;
  for (const char byte : bytes) {
    // This form of feed appends to the list it is given, so the keys of all the feeds gather in
    // order. There is no flush between the bytes: that would say the input went quiet, and turn
    // the ESC of an arrow into Escape.
    decoder.feed(std::string(1, byte), keys);
  }
  decoder.flush(keys);
  return keys;
}

// Objects at namespace scope in one file are initialised in the order they are defined, so this
// stays above the table that copies it.
const Key UNKNOWN = pressed(Key::UNKNOWN);

// The table is built at the first call and kept for the whole run, so the reference handed out
// stays valid. Literals are split in places because a \x escape takes in every hex digit after it:
// "\x1b" followed by "c" in one literal would be read as the single escape \x1bc, which does not
// fit a char. Keep the split when the next character is 0 to 9, a to f or A to F.
const std::vector<Row>& rows() {
  // An X10 mouse report carries each value as one byte with 32 added, and its positions count from
  // 1. In "#+%", '#' is 35, so button code 3, a release; '+' is 43, so column 43 - 33 = 10; '%' is
  // 37, so row 4. The far report works the same way: 0xFF gives column 255 - 33 = 222 and 0xC3
  // gives row 195 - 33 = 162.
  static const std::vector<Row> table{
      {"any", "plain letters", "cq", {typed("c"), typed("q")}},
      {"any", "Enter as CR", "\r", {pressed(Key::ENTER)}},
      {"any", "Enter as LF", "\n", {pressed(Key::ENTER)}},
      {"any", "CR LF is one Enter", "\r\n\r", {pressed(Key::ENTER), pressed(Key::ENTER)}},
      {"any", "DEL is Backspace", "\x7f", {pressed(Key::BACKSPACE)}},
      {"any", "Ctrl-H is Backspace", "\x08", {pressed(Key::BACKSPACE)}},
      {"any", "Tab", "\t", {pressed(Key::TAB)}},
      {"any", "Ctrl-C", "\x03", {pressed(Key::INTERRUPT)}},
      {"any",
       "control letters",
       std::string("\x01\x05\x0b\x15\x17\x0c"),
       {Key::control('a'), Key::control('e'), Key::control('k'), Key::control('u'),
        Key::control('w'), Key::control('l')}},
      {"any", "flow control is no key", "\x13x\x11", {typed("x")}},
      {"any", "NUL is no key", std::string("\0y", 2), {typed("y")}},
      {"any", "a lone ESC, once quiet", "\x1b", {pressed(Key::ESCAPE)}},
      {"any", "ESC twice", "\x1b\x1b", {pressed(Key::ESCAPE), pressed(Key::ESCAPE)}},
      {"any",
       "Alt and a letter is one unknown key",
       "\x1b"
       "c",
       {UNKNOWN}},
      {"any",
       "UTF-8 text",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8f\xa0",
       {typed("\xc3\xa9"), typed("\xe2\x82\xac"), typed("\xf0\x9f\x8f\xa0")}},
      {"any",
       "0xFF is left out alone, and swallows nothing",
       "\xff"
       "\x1b[C",
       {invalid("\xff"), pressed(Key::RIGHT)}},
      {"any", "a lead byte cut by ASCII", "\xc3n", {invalid("\xc3"), typed("n")}},
      {"any",
       "a lead byte cut by an arrow",
       "\xe2\x82\x1b[A",
       {invalid("\xe2\x82"), pressed(Key::UP)}},
      {"any", "a lone continuation byte", "\xa9q", {invalid("\xa9"), typed("q")}},
      {"any", "an overlong slash, in one run", "\xc0\xaf/", {invalid("\xc0\xaf"), typed("/")}},
      {"any",
       "an overlong three-byte form",
       "\xe0\x80\xafx",
       {invalid("\xe0\x80\xaf"), typed("x")}},
      {"any", "a surrogate", "\xed\xa0\x80z", {invalid("\xed\xa0\x80"), typed("z")}},
      {"any", "past U+10FFFF", "\xf4\x90\x80\x80z", {invalid("\xf4\x90\x80\x80"), typed("z")}},
      {"any", "a character cut by the quiet", "\xe2\x82", {invalid("\xe2\x82")}},
      {"any",
       "a long run of stray bytes names its first sixteen",
       std::string(40, '\xff') + "a",
       {invalid(std::string(16, '\xff')), typed("a")}},

      {"xterm",
       "arrows, cursor keys normal",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {pressed(Key::UP), pressed(Key::DOWN), pressed(Key::RIGHT), pressed(Key::LEFT)}},
      {"xterm",
       "arrows, cursor keys application",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {pressed(Key::UP), pressed(Key::DOWN), pressed(Key::RIGHT), pressed(Key::LEFT)}},
      {"xterm",
       "Home End",
       "\x1b[H\x1b[F\x1bOH\x1bOF",
       {pressed(Key::HOME), pressed(Key::END), pressed(Key::HOME), pressed(Key::END)}},
      {"xterm",
       "editing keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {pressed(Key::INSERT), pressed(Key::DELETE), pressed(Key::PAGE_UP),
        pressed(Key::PAGE_DOWN)}},
      {"xterm",
       "F1 to F4",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {Key::function(1), Key::function(2), Key::function(3), Key::function(4)}},
      {"xterm",
       "F5 to F12",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {Key::function(5), Key::function(6), Key::function(7), Key::function(8), Key::function(9),
        Key::function(10), Key::function(11), Key::function(12)}},
      {"xterm",
       "Shift and Ctrl arrows",
       "\x1b[1;2A\x1b[1;5B\x1b[1;6C\x1b[1;5D",
       {pressed(Key::UP_FAR), pressed(Key::DOWN_FAR), pressed(Key::RIGHT_FAR),
        pressed(Key::LEFT_FAR)}},
      {"xterm", "Alt arrow is unknown", "\x1b[1;3A", {UNKNOWN}},
      {"xterm", "Ctrl-PgUp and Shift-F3 are unknown", "\x1b[5;5~\x1b[1;2R", {UNKNOWN, UNKNOWN}},
      {"xterm", "an unknown key", "\x1b[99~\x1b[Z", {UNKNOWN, UNKNOWN}},
      {"xterm",
       "a long sequence is read to its end",
       "\x1b[" + std::string(500, '1') + "~n",
       {UNKNOWN, typed("n")}},
      {"xterm",
       "X10 mouse press and release",
       "\x1b[M !!\x1b[M#+%",
       {Key::mouse_at(Button::LEFT, true, 0, 0), Key::mouse_at(Button::ANY, false, 4, 10)}},
      {"xterm",
       "X10 mouse far out, bytes past 0x7F",
       "\x1b[M \xff\xc3",
       {Key::mouse_at(Button::LEFT, true, 162, 222)}},
      {"xterm",
       "X10 wheel",
       "\x1b[M`!!\x1b[Ma!!",
       {Key::mouse_at(Button::WHEEL_UP, true, 0, 0),
        Key::mouse_at(Button::WHEEL_DOWN, true, 0, 0)}},
      {"xterm",
       "SGR mouse press, release, wheel",
       "\x1b[<0;12;5M\x1b[<2;12;5m\x1b[<65;1;1M",
       {Key::mouse_at(Button::LEFT, true, 4, 11), Key::mouse_at(Button::RIGHT, false, 4, 11),
        Key::mouse_at(Button::WHEEL_DOWN, true, 0, 0)}},
      {"xterm", "SGR mouse motion is no key", "\x1b[<35;3;3M", {}},
      {"xterm", "device attributes", "\x1b[?1;2c\x1b[>0;276;0c", {}},
      {"xterm", "cursor position report", "\x1b[12;40R", {}},
      {"xterm", "focus in and out", "\x1b[I\x1b[O", {}},
      {"xterm", "an OSC reply with BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {typed("x")}},
      {"xterm", "a DCS reply with ST, holding ESC-like bytes", "\x1bP1$r0m\x1b\\y", {typed("y")}},
      {"xterm", "a mode report", "\x1b[?1049;1$y", {}},
      {"xterm", "paste", "\x1b[200~hello\x1b[201~", {Key::pasted("hello")}},
      {"xterm",
       "paste holding newlines and escape bytes",
       "\x1b[200~a\r\nb\x1b[A\x1b[201\x1b[201~q",
       {Key::pasted("a\r\nb\x1b[A\x1b[201"), typed("q")}},
      {"xterm",
       "paste drops what is not UTF-8",
       "\x1b[200~\xffok\xc3\xa9\x1b[201~",
       {Key::pasted("ok\xc3\xa9", {1, false, false})}},
      {"xterm",
       "CAN cancels a sequence",
       "\x1b[1;\x18"
       "d",
       {typed("d")}},
      {"xterm", "a sequence cut by another", "\x1b[1\x1b[B", {UNKNOWN, pressed(Key::DOWN)}},
      {"xterm", "a control inside a sequence is no key", "\x1b[1\r;5A", {pressed(Key::UP_FAR)}},
      {"xterm", "a sequence cut short, then quiet", "\x1b[1;5", {UNKNOWN}},
      // Numbers past any key's are held at a bound, whatever their length: 2^32 + 1 must not
      // come round to 1 (Home), nor 2^32 + 2 to Shift.
      {"xterm",
       "numbers past 32 bits",
       "\x1b[4294967297~\x1b[1;4294967298A\x1b[99999999999999999999999999999~",
       {UNKNOWN, UNKNOWN, UNKNOWN}},
      {"xterm",
       "a mouse report far past 32 bits",
       "\x1b[<0;4294967297;4294967298M",
       {Key::mouse_at(Button::LEFT, true, 99999, 99999)}},
      {"xterm", "SS3 cut short, then quiet", "\x1bO", {UNKNOWN}},

      {"tmux",
       "keypad digits, application mode",
       "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt",
       {Key::keypad('0'), Key::keypad('1'), Key::keypad('2'), Key::keypad('3'), Key::keypad('4')}},
      {"tmux",
       "keypad digits 5 to 9",
       "\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       {Key::keypad('5'), Key::keypad('6'), Key::keypad('7'), Key::keypad('8'), Key::keypad('9')}},
      {"tmux",
       "keypad point, Enter and operators",
       "\x1bOn\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo",
       {Key::keypad('.'), Key::keypad('\r'), Key::keypad('+'), Key::keypad('-'), Key::keypad('*'),
        Key::keypad('/')}},
      {"tmux", "Ctrl arrow", "\x1b[1;5A", {pressed(Key::UP_FAR)}},

      {"linux",
       "F1 to F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Key::function(1), Key::function(2), Key::function(3), Key::function(4), Key::function(5)}},
      {"linux", "Home End", "\x1b[1~\x1b[4~", {pressed(Key::HOME), pressed(Key::END)}},
      {"linux", "keypad 5", "\x1b[G", {Key::keypad('5')}},
      {"linux", "an unknown letter after ESC [ [", "\x1b[[zq", {UNKNOWN, typed("q")}},

      {"vt100", "arrows", "\x1bOA\x1bOD", {pressed(Key::UP), pressed(Key::LEFT)}},
      {"vt100", "PF1 to PF4", "\x1bOP\x1bOS", {Key::function(1), Key::function(4)}},
      {"vt220", "keypad comma and Enter", "\x1bOl\x1bOM", {Key::keypad(','), Key::keypad('\r')}},

      {"rxvt",
       "Shift arrows",
       "\x1b[a\x1b[b\x1b[c\x1b[d",
       {pressed(Key::UP_FAR), pressed(Key::DOWN_FAR), pressed(Key::RIGHT_FAR),
        pressed(Key::LEFT_FAR)}},
      {"rxvt",
       "Ctrl arrows",
       "\x1bOa\x1bOb\x1bOc\x1bOd",
       {pressed(Key::UP_FAR), pressed(Key::DOWN_FAR), pressed(Key::RIGHT_FAR),
        pressed(Key::LEFT_FAR)}},
      {"rxvt", "Home End", "\x1b[7~\x1b[8~", {pressed(Key::HOME), pressed(Key::END)}},
      {"rxvt",
       "modified keys end in $ ^ @, and take no letter after them",
       "\x1b[5$c\x1b[7^h\x1b[3@a",
       {UNKNOWN, typed("c"), UNKNOWN, typed("h"), UNKNOWN, typed("a")}},

      {"PuTTY",
       "keypad, application mode",
       "\x1bOw\x1bOy\x1bOq\x1bOs",
       {Key::keypad('7'), Key::keypad('9'), Key::keypad('1'), Key::keypad('3')}},
      {"PuTTY", "Home End", "\x1b[1~\x1b[4~", {pressed(Key::HOME), pressed(Key::END)}},

      // A terminal set to send 8-bit controls (xterm's S8C1T): each is its 7-bit form whole, in
      // an 8-bit locale the single byte, in UTF-8 the character U+0080 to U+009F.
      {"8-bit",
       "CSI arrows, 0x9B",
       "\x9b"
       "A\x9b"
       "B\x9b"
       "C\x9b"
       "D",
       {pressed(Key::UP), pressed(Key::DOWN), pressed(Key::RIGHT), pressed(Key::LEFT)},
       false},
      {"8-bit",
       "CSI with parameters and the tilde keys",
       "\x9b"
       "1;5A\x9b"
       "3~\x9b"
       "15~",
       {pressed(Key::UP_FAR), pressed(Key::DELETE), Key::function(5)},
       false},
      {"8-bit",
       "SS3, 0x8F: cursor, keypad, F1",
       "\x8f"
       "A\x8fq\x8fP",
       {pressed(Key::UP), Key::keypad('1'), Key::function(1)},
       false},
      {"8-bit",
       "mouse reports, X10 and SGR",
       "\x9bM !!\x9b<0;12;5M",
       {Key::mouse_at(Button::LEFT, true, 0, 0), Key::mouse_at(Button::LEFT, true, 4, 11)},
       false},
      {"8-bit",
       "replies: OSC ended by ST, 0x9D and 0x9C; DCS, 0x90, ended by ESC \\",
       "\x9d"
       "11;rgb:0000/0000/0000\x9c"
       "x\x90"
       "1$r0m\x1b\\y\x9b?1;2c",
       {typed("x"), typed("y")},
       false},
      {"8-bit",
       "a paste between 8-bit markers",
       "\x9b"
       "200~hi\x9b"
       "201~q",
       {Key::pasted("hi"), typed("q")},
       false},
      {"8-bit",
       "a paste opened in 7 bits, closed in 8",
       "\x1b[200~a\x9b"
       "20\x9b"
       "201~",
       {Key::pasted("a20", {1, false, false})},
       false},
      {"8-bit",
       "ESC, then CSI",
       "\x1b\x9b"
       "D",
       {pressed(Key::ESCAPE), pressed(Key::LEFT)},
       false},
      {"8-bit",
       "CSI cutting a sequence",
       "\x1b[1\x9b"
       "B",
       {UNKNOWN, pressed(Key::DOWN)},
       false},
      {"8-bit",
       "another control is Alt's unknown key, as ESC D is",
       "\x84"
       "e",
       {UNKNOWN, typed("e")},
       false},
      {"8-bit",
       "CSI cut short, then quiet",
       "\x9b"
       "1;",
       {UNKNOWN},
       false},
      {"8-bit",
       "CAN cancels an 8-bit CSI",
       "\x9b"
       "1\x18"
       "d",
       {typed("d")},
       false},

      {"8-bit",
       "CSI arrows, U+009B",
       "\xc2\x9b"
       "D\xc2\x9b"
       "C",
       {pressed(Key::LEFT), pressed(Key::RIGHT)}},
      {"8-bit", "SS3, U+008F", "\xc2\x8fq", {Key::keypad('1')}},
      {"8-bit",
       "OSC, U+009D, holding text, ended by U+009C",
       "\xc2\x9d"
       "0;t\xc3\xa9tle\xc2\x9c"
       "x",
       {typed("x")}},
      {"8-bit",
       "a paste between U+009B markers, holding U+009B",
       "\xc2\x9b"
       "200~h\xc2\x9b"
       "i\xc2\x9b"
       "201~",
       {Key::pasted("h\xc2\x9bi")}},
      {"8-bit",
       "ESC, then U+009B",
       "\x1b\xc2\x9b"
       "A",
       {pressed(Key::ESCAPE), pressed(Key::UP)}},
      {"8-bit",
       "U+009B cutting a sequence",
       "\x1b[1\xc2\x9b"
       "B",
       {UNKNOWN, pressed(Key::DOWN)}},
      {"8-bit",
       "U+009B cut short by a letter: the letter follows ESC; between keys, the byte is left out",
       "\x1b\xc2"
       "e\xc2"
       "d",
       {UNKNOWN, invalid("\xc2"), typed("d")}},
      {"8-bit",
       "Alt and a character is read whole",
       "\x1b\xc3\x9b"
       "e",
       {UNKNOWN, typed("e")}},
      {"8-bit",
       "U+009B cut short, then quiet",
       "\xc2\x9b"
       "1",
       {UNKNOWN}},
      {"xterm", "the middle button", "\x1b[<1;5;3M", {Key::mouse_at(Button::MIDDLE, true, 2, 4)}},
      {"xterm",
       "the wheel tilted sideways and the extra buttons are no keys",
       "\x1b[<66;5;3M\x1b[<128;5;3Mx",
       {typed("x")}},
      {"xterm", "a reply of the device's attributes is no key", "\x1b[64;1;2cx", {typed("x")}},
      {"xterm", "a report of the window is no key", "\x1b[8;24;80tx", {typed("x")}},
      {"xterm", "the end of a paste whose start was lost is no key", "\x1b[201~x", {typed("x")}},
      {"xterm",
       "E and d with a number are no keys the game knows",
       "\x1b[2E\x1b[1d",
       {UNKNOWN, UNKNOWN}},
      {"vt100",
       "the keypad's 5 and = in application mode",
       "\x1bOE\x1bOX",
       {Key::keypad('5'), Key::keypad('=')}},
      {"vt100", "SS3 of no key, and with a modifier", "\x1bOz\x1bO2p", {UNKNOWN, UNKNOWN}},
      {"any",
       "CAN and SUB cancel what they cut",
       "\x1b[12\x18x\x1b\x1ay",
       {typed("x"), typed("y")}},
      {"any",
       "ESC and a control: Escape, then the control",
       "\x1b\x01",
       {pressed(Key::ESCAPE), Key::control('a')}},
      {"any",
       "a byte of no text cuts a sequence and is left out, and is held in a control string",
       "\x1b[1\xffx\x1b]0;\xff\x07y",
       {UNKNOWN, invalid("\xff"), typed("x"), typed("y")}},
  };
  // Rows are known to the test runner by their place in the table, so a row put in the middle
  // renumbers those after it, while one added at the end leaves the others' names alone.
  return table;
}

// The fixture holds nothing: it only ties the parameter type to the suite name that TEST_P and the
// instantiation below must share.
class KeyDecoderTableTest : public testing::TestWithParam<Row> {};

TEST_P(KeyDecoderTableTest, DecodesWholeAndBytewise) {
  const Row& row = GetParam();
  // Both checks are EXPECT, so a failing row reports both ways. If only the second fails, the
  // rules are right for whole input and the fault lies in what is carried from one feed to the
  // next; if both fail alike, the rule itself does not match the row.
  EXPECT_EQ(decode_whole(row.bytes, row.utf8), row.keys) << row.terminal << ": " << row.what;
  EXPECT_EQ(decode_bytewise(row.bytes, row.utf8), row.keys) << row.terminal << ": " << row.what;
}

// Without this the body above would never run, since TEST_P only describes it. Each row becomes a
// test of its own, its name ending in the row's index from 0, so a single row can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderTableTest, testing::ValuesIn(rows()));

// The same bytes go through both locales, so the difference in the keys comes from the flag alone.
TEST(KeyDecoderTest, ATerminalOutsideUtf8LeavesOutEveryHighByte) {
  // In UTF-8 the pair C3 A9 is one character, and only FF, which no UTF-8 text contains, is left
  // out. The literal is split before "e" because that letter is a hex digit.
  EXPECT_EQ(decode_whole("\xc3\xa9"
                         "e\xff\x1b[A"),
            Keys({typed("\xc3\xa9"), typed("e"), invalid("\xff"), pressed(Key::UP)}));
  // With single bytes, C3 and A9 are both past ASCII and neither is an 8-bit control (0x80 to
  // 0x9F). They stand next to each other, so one key names both; the "e" ends that run, and FF
  // begins another.
  EXPECT_EQ(decode_whole("\xc3\xa9"
                         "e\xff\x1b[A",
                         false),
            Keys({invalid("\xc3\xa9"), typed("e"), invalid("\xff"), pressed(Key::UP)}));
  // Inside a paste a byte left out gives no key of its own: it is counted in the paste's first
  // figure, here 1, and the text closes up around it, "a" and "b" becoming "ab".
  EXPECT_EQ(decode_whole("\x1b[200~a\xe9"
                         "b\x1b[201~",
                         false),
            Keys({Key::pasted("ab", {1, false, false})}));
}

// What the decoder holds after a piece of a key: a character begun, or a sequence under way
// (whose next byte can be no key of its own), until the rest comes or the input goes quiet.
TEST(KeyDecoderTest, WaitsForTheRestOfAKeyUntilFlushed) {
  using Held = KeyDecoder::Held;
  // This decoder is set aside for the arrow at the end; the pieces in the loop each get a fresh
  // one.
  KeyDecoder decoder(true);
  EXPECT_EQ(decoder.held(), Held::NOTHING);
  struct Piece {
    std::string bytes;
    Held held;
  };
  // Each piece stops short in a different state: after ESC alone, after the opening of a sequence,
  // among its parameters, after two bytes of a three-byte character, after one of the three bytes
  // of an X10 mouse report, and inside a control string.
  for (const Piece& piece : {Piece{"\x1b", Held::SEQUENCE}, Piece{"\x1b[", Held::SEQUENCE},
                             Piece{"\x1b[1;", Held::SEQUENCE}, Piece{"\xe2\x82", Held::CHARACTER},
                             Piece{"\x1b[M!", Held::SEQUENCE}, Piece{"\x1b]11;", Held::SEQUENCE}}) {
    KeyDecoder fresh(true);
    // Nothing may come out early: a key given for an unfinished piece could not be taken back when
    // the rest arrived.
    EXPECT_TRUE(fresh.feed(piece.bytes).empty()) << piece.bytes;
    EXPECT_EQ(fresh.held(), piece.held) << piece.bytes;
    // The keys this gives are dropped, as the table already covers them for several of these
    // pieces. What matters here is that quiet leaves no state behind, whatever the piece was.
    fresh.flush();
    EXPECT_EQ(fresh.held(), Held::NOTHING) << piece.bytes;
  }
  // An ESC followed soon enough by the rest is the arrow, not Escape.
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  // The ESC held from the feed before joins these two bytes. Had a flush come between, the result
  // would be Escape, then "[" and "D" as typed letters.
  EXPECT_EQ(decoder.feed("[D"), Keys{pressed(Key::LEFT)});
  EXPECT_EQ(decoder.held(), Held::NOTHING);
}

TEST(KeyDecoderTest, APasteOutlivesShortPausesAndIsBounded) {
  // One decoder serves both pastes of this test, so the second also shows that the cut mark of the
  // first is not carried over.
  KeyDecoder decoder(true);
  EXPECT_TRUE(decoder.feed("\x1b[200~abc").empty());
  EXPECT_EQ(decoder.held(), KeyDecoder::Held::SEQUENCE);
  // Pauses in the middle of a paste keep it going.
  for (int pause = 0; pause + 1 < KeyDecoder::PASTE_PATIENCE; ++pause) {
    // The loop stops one flush short of PASTE_PATIENCE, the most quiet a paste can take and still
    // go on.
    EXPECT_TRUE(decoder.flush().empty());
  }
  // With the "abc" before it, the paste now holds three characters more than three times the
  // limit. It still gives no key: reaching the limit does not end the paste, it only stops the
  // text from growing.
  EXPECT_TRUE(decoder.feed(std::string(3 * KeyDecoder::PASTE_LIMIT, 'x')).empty());
  // The "n" after the end marker shows that the marker is still recognised past the limit, and
  // that none of the surplus comes out as typed keys, which the game would take as commands.
  const Keys keys = decoder.feed("\x1b[201~n");
  // An ASSERT, since the lines below index the list and must not run on a shorter one.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].code, Key::PASTE);
  EXPECT_EQ(keys[0].text.size(), KeyDecoder::PASTE_LIMIT);
  // The beginning is what is kept: the three letters sent first, then the first of the run of x.
  EXPECT_EQ(keys[0].text.substr(0, 4), "abcx");
  EXPECT_TRUE(keys[0].paste.cut) << "the paste says it lost its end";
  EXPECT_EQ(keys[1], typed("n"));
  // A paste of exactly the most kept loses nothing.
  const Keys whole =
      decoder.feed("\x1b[200~" + std::string(KeyDecoder::PASTE_LIMIT, 'y') + "\x1b[201~");
  // The boundary itself: a text as long as the limit fits whole, so only a byte beyond it may set
  // the cut mark.
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_FALSE(whole[0].paste.cut);
}

// A paste whose end never comes ends after a second of quiet, the reader's flushes counted
// rather than the clock read, still as a paste, and says so; the key after the quiet is a key.
TEST(KeyDecoderTest, APasteWithNoEndEndsAfterASecondOfQuiet) {
  // Holds the two constants together at compile time: the patience must be the smallest number of
  // flushes that adds up to a second. Were flushes 50 milliseconds apart, for example, only 20
  // would pass, as 20 x 50 = 1000 while 19 x 50 = 950. Changing one constant alone may therefore
  // stop the build.
  static_assert(KeyDecoder::PASTE_PATIENCE * KeyDecoder::QUIET_MILLISECONDS >= 1000 &&
                (KeyDecoder::PASTE_PATIENCE - 1) * KeyDecoder::QUIET_MILLISECONDS < 1000);
  KeyDecoder decoder(true);
  // The text holds letters that are commands when typed, so a paste that fell apart into keys
  // would be told from one that stayed whole.
  decoder.feed("\x1b[200~dq");
  // Gathers what all the flushes give, so a paste ended too soon by any of them is caught by the
  // check after the loop.
  Keys ended;
  for (int pause = 0; pause + 1 < KeyDecoder::PASTE_PATIENCE; ++pause) {
    decoder.flush(ended);
  }
  EXPECT_TRUE(ended.empty()) << "not yet a second";
  // The flush that makes the count full. The mark it sets is the third, unended; the first two
  // stay at 0 and false, as no byte was left out and the text was far below the limit.
  decoder.flush(ended);
  EXPECT_EQ(ended, Keys{Key::pasted("dq", {0, false, true})});
  EXPECT_EQ(decoder.held(), KeyDecoder::Held::NOTHING);
  // Were the paste still open, this letter would be taken into its text and no key would come
  // back.
  EXPECT_EQ(decoder.feed("n"), Keys{typed("n")});
}

}  // namespace
