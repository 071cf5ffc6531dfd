/*
 * Feeds byte strings as terminals send them to a KeyDecoder and compares the keys, replies and
 * pointer presses it hands out with an expected list. Both lists are turned into short words
 * first, so a failure reads as two lines of text. Tables of rows drive most of the checks, one for
 * each way the decoder can be set up: plain, awaiting replies, with the keyboard protocol, with
 * mouse reports, and with pauses between the bytes. The clock is a number the tests pass in, so
 * delays are checked to the microsecond without waiting. A decoder is set up first, then fed, then
 * moved on in time where a delay matters, and its queue is emptied last.
 */
#include "terminal/input/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace nuvo {
namespace {

using Micros = KeyDecoder::Micros;

// What a decoder gives for bytes, once every pending timer has run out.
// With `awaiting`, queries were sent just before the bytes came.
std::vector<DecodedInput> DecodeAll(std::string_view bytes, bool utf8 = true, bool awaiting = false) {
  KeyDecoder d(utf8);
  // Half a millisecond before the bytes, so the wait for replies has already begun when they
  // arrive.
  if (awaiting) d.expectReplies(Micros{500});
  d.feed(bytes, Micros{1000});
  // This one jump has to pass the longest delay a row depends on; with a shorter one the row of a
  // lone ESC would give nothing instead of Esc.
  d.advance(Micros{10'000'000});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

DecodedInput K(Key k) { return DecodedInput::Event(InputEvent::Pressed(k)); }
// Takes an int so that letters and bare codes can both be written: C('a') and C(130) each become
// one byte.
DecodedInput C(int c) { return K(Key::Char(static_cast<std::uint8_t>(c))); }
// A code typed with Alt stays apart from the same code typed as a key: A(65) is shown as "alt65"
// and C('A') as "c65", so a row fails if the decoder mixes them up.
DecodedInput A(int c) { return K(Key::AltCode(static_cast<std::uint8_t>(c))); }
DecodedInput X(std::uint8_t s) { return K(Key::Extended(s)); }
// Function key n of a run (F1.., Shift+F1.., Ctrl+F1..).
DecodedInput Fn(std::uint8_t first, int n) { return X(scan::FunctionKey(first, n)); }

// Writes the kind and value in any case, but the mode only when it is not 0 and the text only when
// it is not empty. ModeIs(1036, 2) ends in ":2:mode1036", while Secondary(1, 0) ends in ":1", so a
// mode of 0 looks the same as none given.
std::string ShowReply(const TerminalReply& r) {
  std::string s = std::string(ReplyKindName(r.kind)) + ":" + std::to_string(r.value);
  if (r.mode != 0) s += ":mode" + std::to_string(r.mode);
  if (!r.text.empty()) s += ":'" + r.text + "'";
  return s + " ";
}

// Turns a list into words, each closed by a space, in the order the decoder gave them. The type is
// looked at before the event, since the event says something only when the entry is neither a beep
// nor a reply. An event that is no break, modifier or pointer falls through to the key branches.
std::string Show(const std::vector<DecodedInput>& v) {
  std::string s;
  for (const auto& d : v) {
    if (d.type == DecodedInput::Type::kBeep) s += "beep ";
    else if (d.type == DecodedInput::Type::kReply) s += ShowReply(d.reply);
    else if (d.event.kind == InputKind::kBreak) s += "break ";
    else if (d.event.kind == InputKind::kModifier) s += "mod ";
    else if (d.event.kind == InputKind::kPointer) s += "ptr" + std::to_string(d.event.row) + "," + std::to_string(d.event.col) + " ";
    else if (d.event.key.extended()) s += "x" + std::to_string(d.event.key.scan) + " ";
    else s += (d.event.key.altCode ? "alt" : "c") + std::to_string(d.event.key.code) + " ";
  }
  return s;
}

// One row of a table: bytes in, keys out. The terminal is only a label for the test's name and its
// messages; the decoder is never told it.
struct Case {
  const char* terminal;
  // A std::string, as a row may hold a zero byte; such a row has to give the length itself, as
  // std::string("\0", 1) does, because a plain literal would end at the zero.
  std::string bytes;
  std::vector<DecodedInput> keys;
};

// GoogleTest finds this by the argument's type and uses it to describe a row. PrintToString
// escapes the bytes, so a failure does not send live escape sequences to the terminal that shows
// it.
void PrintTo(const Case& c, std::ostream* os) { *os << c.terminal << " " << ::testing::PrintToString(c.bytes); }

// A test name out of words and bytes: letters and digits as they are,
// ESC as "Esc", the codes of Ctrl with a letter as "CtrlM" and so on, other
// bytes outside printable ASCII in hex, anything else a separator.
std::string Identifier(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Sets a word off by underscores, adding the one in front only when the name does not end in one
  // already, so two tokens in a row share a single underscore.
  const auto token = [&out](std::string_view t) {
    if (!out.empty() && out.back() != '_') out += '_';
    out += t;
    out += '_';
  };
  for (const char ch : text) {
    // Unsigned, because isalnum() is undefined for a negative char and the shift below has to give
    // an index from 0 to 15.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0) {
      out += static_cast<char>(c);
    } else if (c == 0x1B) {
      // 27 lies just past the Ctrl range below, so without this branch ESC would come out as
      // "x1B".
      token("Esc");
    } else if (c >= 1 && c <= 26) {
      // '@' is the character before 'A', so the code is the letter's place in the alphabet: 13
      // gives '@' + 13, which is 'M', and the token CtrlM.
      token(std::string("Ctrl") + static_cast<char>('@' + c));
    } else if (c < 0x20 || c >= 0x7F) {
      // What is left here is 0, 28 to 31 and 127 upwards. The byte 0xC3 gives kHex[12] and
      // kHex[3], so "xC3".
      token(std::string("x") + kHex[c >> 4] + kHex[c & 15]);
    } else if (!out.empty() && out.back() != '_') {
      // A run of punctuation or spaces gives one underscore and none at the start. "xterm ESC[Z"
      // becomes xterm_Esc_Z: the bracket adds nothing after the token's own underscore.
      out += '_';
    }
    // Checked after a whole character is added, so a name can run a little past 60 but a token is
    // never cut in two.
    if (out.size() >= 60) break;
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// The row's number keeps names apart where two rows read alike.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // The index counts from 0, so the first row of kCases is named 0_any_a. A row put in the middle
  // of a table renumbers those after it, which matters to whoever selects tests by name.
  return std::to_string(info.index) + "_" + Identifier(std::string(info.param.terminal) + " " + info.param.bytes);
}

class KeyTable : public ::testing::TestWithParam<Case> {};

// Decodes with the defaults of DecodeAll: UTF-8, no replies awaited, and neither the keyboard
// protocol nor mouse reports switched on.
TEST_P(KeyTable, Decodes) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << c.terminal;
}

// A literal is split after \x1b where a hex digit follows, as in "\x1b" "a"; written as one, the
// escape would swallow the a. Alt digits add up in decimal and wrap at 256: 9, 9, 9 is 999, less
// 768 is 231, and 2, 5, 6 wraps to 0 and gives nothing. In xterm's sequences the modifier
// parameter is one more than the sum of its bits: 5 is Ctrl (4), 9 is Meta (8), and 13 is both,
// where Ctrl wins. Rows with a plain key after broken bytes show that the decoder finds its feet
// again.
const Case kCases[] = {
    // Plain characters and control codes in raw mode.
    {"any", "a", {C('a')}},
    {"any", "Az9 ~", {C('A'), C('z'), C('9'), C(' '), C('~')}},
    {"any", "\r", {C(code::kEnter)}},
    {"any", "\n", {C(code::kCtrlJ)}},
    {"any", "\t", {C(code::kTab)}},
    {"any", "\x7f", {C(code::kBackspace)}},
    {"any", "\x08", {C(code::kBackspace)}},
    {"any", "\x01\x03\x11\x13\x1a\x1c\x1d\x1e\x1f", {C(1), C(3), C(17), C(19), C(26), C(28), C(29), C(30), C(31)}},
    {"any", std::string("\0", 1), {X(scan::kCtrlAt)}},
    {"any", "\x1b", {C(code::kEsc)}},
    {"any", "\x1b\x1b", {C(code::kEsc), C(code::kEsc)}},
    // xterm, normal cursor mode.
    {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(scan::kUp), X(scan::kDown), X(scan::kRight), X(scan::kLeft)}},
    {"xterm", "\x1b[H\x1b[F", {X(scan::kHome), X(scan::kEnd)}},
    {"xterm", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(scan::kInsert), X(scan::kDelete), X(scan::kPageUp), X(scan::kPageDown)}},
    {"xterm", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {X(scan::kCtrlLeft), X(scan::kCtrlRight), X(scan::kCtrlHome), X(scan::kCtrlEnd)}},
    {"xterm", "\x1b[1;5A\x1b[1;5B", {X(scan::kCtrlUp), X(scan::kCtrlDown)}},
    {"xterm", "\x1b[1;2D\x1b[1;3D", {X(scan::kLeft), X(scan::kAltLeft)}},
    {"xterm", "\x1b[3;5~", {X(scan::kCtrlDelete)}},
    // xterm's Meta (parameters 9-16) is Alt too; Ctrl still comes first.
    {"xterm meta", "\x1b[1;9D\x1b[1;10A\x1b[1;11H", {X(scan::kAltLeft), X(scan::kAltUp), X(scan::kAltHome)}},
    {"xterm meta", "\x1b[3;9~\x1b[5;12~\x1b[24;9~\x1b[1;9P", {X(scan::kAltDelete), X(scan::kAltPageUp), X(scan::kAltF12), X(scan::kAltF1)}},
    {"xterm meta", "\x1b[1;13D\x1b[1;16F", {X(scan::kCtrlLeft), X(scan::kCtrlEnd)}},
    {"xterm meta", "\x1bO9B", {X(scan::kAltDown)}},
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(scan::kF1), Fn(scan::kF1, 2), Fn(scan::kF1, 3), Fn(scan::kF1, 4)}},
    {"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {Fn(scan::kF1, 5), Fn(scan::kF1, 6), Fn(scan::kF1, 7), Fn(scan::kF1, 8), Fn(scan::kF1, 9), X(scan::kF10)}},
    {"xterm", "\x1b[23~\x1b[24~", {X(scan::kF11), X(scan::kF12)}},
    {"xterm", "\x1b[1;2P\x1b[1;5P\x1b[15;2~\x1b[24;5~", {X(scan::kShiftF1), X(scan::kCtrlF1), Fn(scan::kShiftF1, 5), X(scan::kCtrlF12)}},
    {"xterm", "\x1b[Z", {X(scan::kShiftTab)}},
    // xterm, application cursor mode and keypad.
    {"xterm app", "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", {X(scan::kUp), X(scan::kDown), X(scan::kRight), X(scan::kLeft), X(scan::kHome), X(scan::kEnd)}},
    {"xterm app", "\x1bOM\x1bOp\x1bOy\x1bOk", {C(code::kEnter), C('0'), C('9'), C('+')}},
    {"old xterm", "\x1bO5D", {X(scan::kCtrlLeft)}},
    // tmux, screen.
    {"tmux", "\x1b[1~\x1b[4~", {X(scan::kHome), X(scan::kEnd)}},
    // rxvt.
    {"rxvt", "\x1b[7~\x1b[8~", {X(scan::kHome), X(scan::kEnd)}},
    {"rxvt", "\x1b[7^\x1b[8^\x1bOd\x1bOc", {X(scan::kCtrlHome), X(scan::kCtrlEnd), X(scan::kCtrlLeft), X(scan::kCtrlRight)}},
    {"rxvt", "\x1b[11~\x1b[14~", {X(scan::kF1), Fn(scan::kF1, 4)}},
    {"rxvt", "\x1b[d\x1b[c", {X(scan::kLeft), X(scan::kRight)}},
    // Linux console.
    {"linux", "\x1b[[A\x1b[[B\x1b[[E", {X(scan::kF1), Fn(scan::kF1, 2), Fn(scan::kF1, 5)}},
    {"linux", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~", {X(scan::kHome), X(scan::kEnd), X(scan::kInsert), X(scan::kDelete)}},
    // kitty keyboard protocol: Pause is Ctrl+Break.
    {"kitty", "\x1b[57362u", {DecodedInput::Event(InputEvent::Break())}},
    // Without the keyboard protocol its other forms are no keys.
    {"kitty off", "\x1b[97;3u\x1b[57443u\x1b[49;3:3u\x1b[57443;3:3u", {}},
    // Alt: letters are extended keys, digits build one character code.
    {"any", "\x1b" "a\x1bQ", {X(scan::kAltA), X(scan::kAltQ)}},
    {"any", "\x1b" "1", {A(1)}},
    {"any", "\x1b" "1\x1b" "3\x1b" "0", {A(130)}},
    {"any", "\x1b" "2\x1b" "5\x1b" "6", {}},  // 256 mod 256 is 0: nothing
    {"any", "\x1b" "0", {}},
    {"any", "\x1b" "6\x1b" "5x", {A(65), C('x')}},
    {"any", "\x1b" "6\x1b" "5\x1b[A", {A(65), X(scan::kUp)}},
    {"any", "\x1b" "6\x1b" "5\x1b", {A(65), C(code::kEsc)}},
    {"any", "\x1b" "9\x1b" "9\x1b" "9", {A(231)}},
    // Codes that other keys share are still codes typed with Alt: the console enters them.
    {"any", "\x1b" "3", {A(3)}},
    {"any", "\x1b" "1\x1b" "3", {A(13)}},
    {"any", "\x1b" "2\x1b" "7", {A(27)}},
    {"any", "\x1b" "8", {A(8)}},
    // UTF-8: characters code page 437 has become their code, others beep.
    {"utf8", "\xc3\xa9", {C(130)}},
    {"utf8", "\xe2\x96\x88\xe2\x96\x92", {C(219), C(177)}},
    {"utf8", "\xe2\x82\xac", {DecodedInput::Beep()}},
    {"utf8", "\xf0\x9f\x98\x80x", {DecodedInput::Beep(), C('x')}},
    // Nothing unknown or broken leaks into the line.
    {"garbage", "\x1b[999~x", {C('x')}},
    {"garbage", "\x1b[<0;1;1M\x1b[=1c\x1b[?1$y\x1b[?1;9$y", {DecodedInput::Event(InputEvent::Pointer(1, 1))}},  // a press, then nothing
    {"xterm", "\x1b[1;5Qz", {Fn(scan::kCtrlF1, 2), C('z')}},
    {"rxvt", "\x1b[12$\x1b[12@", {Fn(scan::kShiftF1, 2), Fn(scan::kCtrlF1, 2)}},
    {"garbage", "\x1b[" + std::string(100, '1') + "~y", {C('y')}},
    {"garbage", "\x1b[1;2\x1b[A", {X(scan::kUp)}},
    {"garbage", "\x1b[1;2\x03", {C(3)}},
    {"garbage", "\x1b[", {X(scan::kAltLeftBracket)}},
    {"garbage", "\x1b" "O", {X(scan::kAltO)}},
    {"garbage", "\x80\xbf\xc3x\xff", {C('x')}},
    {"garbage", "\xc0\xaf\xed\xa0\x80", {}},
};

// The first test is listed as Terminals/KeyTable.Decodes/0_any_a. CaseName makes the last part,
// which GoogleTest wants unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::ValuesIn(kCases), CaseName);

using Kind = TerminalReply::Kind;
DecodedInput R(TerminalReply r) { return DecodedInput::Reply(std::move(r)); }
DecodedInput Colours(int n) { return R({.kind = Kind::kColours, .value = n}); }
// Only the number of the palette entry is expected; the colour in the answer is not part of what a
// row checks.
DecodedInput Entry(int i) { return R({.kind = Kind::kPaletteEntry, .value = i}); }
DecodedInput Attributes() { return R({.kind = Kind::kDeviceAttributes}); }
DecodedInput Flags(int f) { return R({.kind = Kind::kKeyboardFlags, .value = f}); }
// The arguments stand in the order the report has them, but the state goes into value and the
// mode's number into mode.
DecodedInput ModeIs(int mode, int state) { return R({.kind = Kind::kModeReport, .value = state, .mode = mode}); }
DecodedInput Name(std::string text) { return R({.kind = Kind::kTerminalName, .text = std::move(text)}); }
// Borrows the mode field for the version, so Secondary(41, 390) is shown with ":41:mode390".
DecodedInput Secondary(int type, int version) { return R({.kind = Kind::kSecondaryAttributes, .value = type, .mode = version}); }

// Answers to the queries (XTGETTCAP, OSC 4, the keyboard flags, DECRQM,
// XTVERSION, both device attributes): each is a reply, never a key, and a
// broken or unknown one is nothing at all. The same whether it comes while
// awaited or long after.
class ReplyTable : public ::testing::TestWithParam<Case> {};

// The third argument makes DecodeAll call expectReplies() before the bytes come.
TEST_P(ReplyTable, DecodesWhileAwaited) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(DecodeAll(c.bytes, true, true)), Show(c.keys)) << c.terminal;
}

// The same rows with no query sent. A row whose result depended on the wait would fail in one of
// the two tests, so such a case belongs in kTimed instead.
TEST_P(ReplyTable, DecodesTheSameWhenLate) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(DecodeAll(c.bytes, true, false)), Show(c.keys)) << c.terminal;
}

// A capability answer carries its value as hex digits: the rows want 256 out of 323536 and 88 out
// of 3838, and nothing from an odd count of digits such as 323. DECRQM states 0 to 4 are accepted
// and 5 is not. ESC P is the delicate start, being Alt+P as well: alone, or with just 1+ behind
// it, it settles into typed keys, but once the r has come it is a reply and is dropped if it never
// ends. A key after a broken or overlong string must still come through.
const Case kReplies[] = {
    {"xterm Co", "\x1bP1+r436f=323536\x1b\\", {Colours(256)}},
    {"xterm colors", "\x1bP1+r636f6c6f7273=38\x1b\\", {Colours(8)}},
    {"lower-case hex", "\x1bP1+r436F=3136\x1b\\", {Colours(16)}},
    {"two in one", "\x1bP1+r544e=78;436f=3838\x1b\\", {Colours(88)}},
    {"unknown capability", "\x1bP0+r436f\x1b\\x", {C('x')}},
    {"another capability", "\x1bP1+r544e=787465726d\x1b\\", {}},
    {"odd hex", "\x1bP1+r436f=323\x1b\\", {}},
    {"not hex", "\x1bP1+r436f=zz\x1b\\", {}},
    {"not a number", "\x1bP1+r436f=6162\x1b\\", {}},
    {"OSC 4 with ST", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\", {Entry(255)}},
    {"OSC 4 with BEL", "\x1b]4;15;rgb:ffff/ffff/ffff\x07", {Entry(15)}},
    {"OSC 4 echoing the query", "\x1b]4;255;?\x1b\\", {}},
    {"OSC 4 broken", "\x1b]4;;rgb:0/0/0\x1b\\\x1b]4;255\x07\x1b]11;rgb:0/0/0\x07", {}},
    {"device attributes", "\x1b[?64;1;2;6;22c", {Attributes()}},
    {"Linux console DA", "\x1b[?6c", {Attributes()}},
    {"all three in one read, keys around",
     "a\x1bP1+r436f=323536\x1b\\\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?1;2cb",
     {C('a'), Colours(256), Entry(255), Attributes(), C('b')}},
    {"unanswered queries: only DA", "\x1b[?1;2c", {Attributes()}},
    {"keyboard flags of kitty", "\x1b[?27u", {Flags(27)}},
    {"keyboard flags none", "\x1b[?0u\x1b[?u", {Flags(0), Flags(0)}},
    {"keyboard flags broken", "\x1b[?1;2u\x1b[?123456789u\x1b[?1:2u", {}},
    {"DECRQM xterm modes", "\x1b[?1036;1$y\x1b[?1039;2$y\x1b[?2026;0$y", {ModeIs(1036, 1), ModeIs(1039, 2), ModeIs(2026, 0)}},
    {"DECRQM permanent", "\x1b[?2026;3$y\x1b[?1036;4$y", {ModeIs(2026, 3), ModeIs(1036, 4)}},
    {"DECRQM broken", "\x1b[?1036;5$y\x1b[?1036$y\x1b[?;1$y\x1b[1036;1$y", {}},
    {"XTVERSION xterm", "\x1bP>|XTerm(390)\x1b\\", {Name("XTerm(390)")}},
    {"XTVERSION kitty", "\x1bP>|kitty(0.26.5)\x1b\\", {Name("kitty(0.26.5)")}},
    {"XTVERSION empty", "\x1bP>|\x1b\\", {Name("")}},
    {"XTVERSION too long", "\x1bP>|" + std::string(300, 'x') + "\x1b\\y", {C('y')}},
    {"secondary DA xterm", "\x1b[>41;390;0c", {Secondary(41, 390)}},
    {"secondary DA short", "\x1b[>1c", {Secondary(1, 0)}},
    {"secondary DA then primary", "\x1b[>0;95;0c\x1b[?62;22c", {Secondary(0, 95), Attributes()}},
    {"DECRQSS answers are nothing", "\x1bP1$r0m\x1b\\\x1bP0$r\x1b\\", {}},
    // What two real terminals answer the back end's queries with, in one read.
    {"xterm 379 answers",
     "\x1b[?1036;2$y\x1b[?1039;2$y\x1b[?2026;0$y\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c"
     "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     {ModeIs(1036, 2), ModeIs(1039, 2), ModeIs(2026, 0), Name("XTerm(379)"), Secondary(41, 379), Entry(255), Attributes()}},
    {"kitty 0.26 answers",
     "\x1b[?0u\x1b[?1036;0$y\x1b[?1039;0$y\x1b[?2026;2$y\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c"
     "\x1bP1+r436f=323536\x1b\\\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?62;c",
     {Flags(0), ModeIs(1036, 0), ModeIs(1039, 0), ModeIs(2026, 2), Name("kitty(0.26.5)"), Secondary(1, 4000), Colours(256),
      Entry(255), Attributes()}},
    {"ESC inside cuts the string short", "\x1bP1+r436f=3\x1b[A", {X(scan::kUp)}},
    {"a string too long", "\x1bP1+r" + std::string(400, '3') + "\x1b\\z", {C('z')}},
    {"unfinished string is dropped", "\x1bP1+r436f=32", {}},
    {"unfinished OSC is dropped", "\x1b]4;255;rgb:ff", {}},
    {"Alt+P alone", "\x1bP", {X(scan::AltLetter('P'))}},
    // ESC P with what no reply begins with is Alt+P and typed keys.
    {"ESC P and text at once is a string, skipped", "\x1bPa\x1bP1x\x1bP>a\x1bP0+x", {}},
    {"Alt+P then a control key", "\x1bP\r\x1bP1\t", {X(scan::AltLetter('P')), C(code::kEnter), X(scan::AltLetter('P')), C('1'), C(code::kTab)}},
    {"Alt+P then a key sequence", "\x1bP\x1b[A\x1bP1\x1b", {X(scan::AltLetter('P')), X(scan::kUp), X(scan::AltLetter('P')), C('1'), C(code::kEsc)}},
    {"Alt+P begun like a reply", "\x1bP1+", {X(scan::AltLetter('P')), C('1'), C('+')}},
};

// Each row becomes two tests here, one for each TEST_P of the suite.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTable, ::testing::ValuesIn(kReplies), CaseName);

DecodedInput Mod() { return DecodedInput::Event(InputEvent::Modifier()); }
// Row first, although a mouse report sends the column first: the bytes 10;5 are expected as P(5,
// 10).
DecodedInput P(int row, int col) { return DecodedInput::Event(InputEvent::Pointer(row, col)); }
DecodedInput Break() { return DecodedInput::Event(InputEvent::Break()); }

// The progressive keyboard protocol, as kitty, foot and WezTerm send it with
// event types, all keys as escape codes and their text: every key is there
// at once, with no delay and nothing left pending.
class ProtocolTable : public ::testing::TestWithParam<Case> {};

// There is no advance() here on purpose: the queue is read straight after the feed, so a key that
// needed a timer would be absent and the row would fail.
TEST_P(ProtocolTable, DecodesAtOnce) {
  const Case& c = GetParam();
  KeyDecoder d;
  // Has to come before the feed, since the setting changes what the same bytes mean: ESC [ 97;3u
  // is Alt+A with the protocol and nothing without it.
  d.setKeyboardProtocol(true);
  d.feed(c.bytes, Micros{1000});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  EXPECT_EQ(Show(out), Show(c.keys)) << c.terminal;
  // Catches what the list cannot show: bytes held back, or an Alt code still open, after the right
  // keys have come out.
  EXPECT_TRUE(d.idle()) << "nothing may wait for a delay";
}

// A key is written ESC [ key:shifted ; modifiers:event ; text u, with parts left out from the end.
// Modifiers are one more than the sum of their bits: Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16,
// Meta 32, Caps Lock 64, Num Lock 128. So 122;69 is z with 68, Caps Lock and Ctrl, and gives code
// 26, while 113;7 is q with Alt and Ctrl and gives Alt+Q. Event 1 or none is a press, 2 a repeat
// that counts as another press, and 3 a release, which gives no key of its own.
const Case kProtocol[] = {
    // Text keys: press, repeat (a press, as the PC's typematic), release (nothing).
    {"text", "\x1b[97u\x1b[97;;97u\x1b[97;1:1;97u", {C('a'), C('a'), C('a')}},
    {"text repeat and release", "\x1b[97;1:2;97u\x1b[97;1:2;97u\x1b[97;1:3u", {C('a'), C('a')}},
    {"text with Shift", "\x1b[97;2;65u\x1b[49;2;33u", {C('A'), C('!')}},
    {"text of the layout", "\x1b[113;2;233u\x1b[101;;8364u", {C(130), DecodedInput::Beep()}},
    {"shifted key, no text", "\x1b[97:65;2u\x1b[50:64;2u", {C('A'), C('@')}},
    {"neither: US Shift", "\x1b[97;2u\x1b[49;2u\x1b[47;2u", {C('A'), C('!'), C('?')}},
    {"Caps Lock and Num Lock change no key", "\x1b[97;65;65u\x1b[97;129;97u\x1b[97;193;65u", {C('A'), C('a'), C('A')}},
    {"Super and Hyper change no key", "\x1b[97;9;97u\x1b[97;17;97u\x1b[97;9u", {C('a'), C('a'), C('a')}},
    // Ctrl: the control codes, whatever else is held.
    {"Ctrl letters", "\x1b[99;5u\x1b[97;6u\x1b[122;69u", {C(code::kCtrlC), C(1), C(26)}},
    {"Ctrl symbols", "\x1b[91;5u\x1b[92;5u\x1b[93;5u\x1b[54;5u\x1b[45;5u", {C(27), C(28), C(29), C(30), C(31)}},
    {"Ctrl 2 and Space", "\x1b[50;5u\x1b[32;5u", {X(scan::kCtrlAt), X(scan::kCtrlAt)}},
    {"Ctrl with a key of no code", "\x1b[49;5u\x1b[57399;5u", {}},
    // Alt, and Meta as Alt; with Ctrl too it is Alt.
    {"Alt letters", "\x1b[97;3u\x1b[112;4u\x1b[122;33u\x1b[113;7u", {X(scan::kAltA), X(scan::kAltP), X(scan::kAltZ), X(scan::kAltQ)}},
    {"Alt symbols", "\x1b[91;3u\x1b[93;3u\x1b[59;3u\x1b[39;3u\x1b[96;3u\x1b[92;3u",
     {X(scan::kAltLeftBracket), X(scan::kAltRightBracket), X(scan::kAltSemicolon), X(scan::kAltQuote), X(scan::kAltBackquote), X(scan::kAltBackslash)}},
    {"Alt symbols 2", "\x1b[44;3u\x1b[46;3u\x1b[47;3u\x1b[45;3u\x1b[61;3u",
     {X(scan::kAltComma), X(scan::kAltPeriod), X(scan::kAltSlash), X(scan::kAltMinus), X(scan::kAltEquals)}},
    {"Alt functional", "\x1b[13;3u\x1b[27;3u\x1b[9;3u\x1b[127;3u", {X(scan::kAltEnter), X(scan::kAltEsc), X(scan::kAltTab), X(scan::kAltBackspace)}},
    {"Alt with a key of no code", "\x1b[32;3u\x1b[57376;3u", {}},
    // Functional keys in CSI u form.
    {"Esc Enter Tab Backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u", {C(code::kEsc), C(code::kEnter), C(code::kTab), C(code::kBackspace)}},
    {"with Shift and Ctrl", "\x1b[9;2u\x1b[9;5u\x1b[13;5u\x1b[127;5u\x1b[13;2u",
     {X(scan::kShiftTab), X(scan::kCtrlTab), C(code::kCtrlJ), C(127), C(code::kEnter)}},
    {"Esc repeat and release", "\x1b[27;1:2u\x1b[27;1:3u", {C(code::kEsc)}},
    // Functional keys in their legacy forms, with event types.
    {"tilde keys", "\x1b[2~\x1b[3;5~\x1b[5;1:2~\x1b[6;1:3~\x1b[6~", {X(scan::kInsert), X(scan::kCtrlDelete), X(scan::kPageUp), X(scan::kPageDown)}},
    {"arrows", "\x1b[A\x1b[1;5:1D\x1b[1;3C\x1b[1;33B\x1b[1;1:3A", {X(scan::kUp), X(scan::kCtrlLeft), X(scan::kAltRight), X(scan::kAltDown)}},
    {"Home End", "\x1b[H\x1b[1;5F\x1b[1;2:2H", {X(scan::kHome), X(scan::kCtrlEnd), X(scan::kHome)}},
    {"function keys", "\x1b[P\x1b[1;2Q\x1b[13~\x1b[1;5S\x1b[15~\x1b[24;3~\x1b[23;1:3~",
     {X(scan::kF1), Fn(scan::kShiftF1, 2), Fn(scan::kF1, 3), Fn(scan::kCtrlF1, 4), Fn(scan::kF1, 5), X(scan::kAltF12)}},
    {"F3 as kitty sends it", "\x1b[R\x1b[1;1:3R\x1b[1;5R", {Fn(scan::kF1, 3), Fn(scan::kCtrlF1, 3)}},
    {"Shift+Tab legacy", "\x1b[Z", {X(scan::kShiftTab)}},
    // The keypad.
    {"keypad digits", "\x1b[57399u\x1b[57404u\x1b[57408;129;57u", {C('0'), C('5'), C('9')}},
    {"Num Lock then keypad 0, kitty's bytes", "\x1b[57360u\x1b[57399;129;48u\x1b[57360;129:3u\x1b[57399;129:3u", {Mod(), C('0')}},
    {"keypad operators", "\x1b[57409u\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u\x1b[57415u\x1b[57416u",
     {C('.'), C('/'), C('*'), C('-'), C('+'), C('='), C(',')}},
    {"keypad Enter", "\x1b[57414u\x1b[57414;5u", {C(code::kEnter), C(code::kCtrlJ)}},
    {"keypad cursor keys", "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426u",
     {X(scan::kLeft), X(scan::kRight), X(scan::kUp), X(scan::kDown), X(scan::kPageUp), X(scan::kPageDown), X(scan::kHome), X(scan::kEnd), X(scan::kInsert), X(scan::kDelete)}},
    {"keypad with Ctrl", "\x1b[57423;5u\x1b[57427;5u\x1b[57427u", {X(scan::kCtrlHome), X(scan::kCtrlPadCentre), X(scan::kPadCentre)}},
    {"keypad with Alt", "\x1b[57410;3u\x1b[57411;3u\x1b[57412;3u\x1b[57413;3u\x1b[57414;3u\x1b[57426;3u",
     {X(scan::kAltPadSlash), X(scan::kAltPadStar), X(scan::kAltPadMinus), X(scan::kAltPadPlus), X(scan::kAltPadEnter), X(scan::kAltDelete)}},
    // An Alt code is entered the moment Alt is released; each digit ends a wait.
    {"Alt code, kitty's own bytes", "\x1b[57443;3u\x1b[49;3u\x1b[49;3:3u\x1b[57443;3:3u", {Mod(), Mod(), A(1)}},
    {"Alt code, Alt pressed without its bit", "\x1b[57443u\x1b[49;3u\x1b[49;3:3u\x1b[57443;3:3u", {Mod(), Mod(), A(1)}},
    {"Alt code on the keypad", "\x1b[57443u\x1b[57400;3u\x1b[57402;3u\x1b[57399;3u\x1b[57443;3:3u", {Mod(), Mod(), Mod(), Mod(), A(130)}},
    {"Alt code, keypad without Num Lock", "\x1b[57443u\x1b[57424;3u\x1b[57420;3u\x1b[57427;3u\x1b[57443;3:3u", {Mod(), Mod(), Mod(), Mod(), A(125)}},
    {"Alt code with right Alt", "\x1b[57449u\x1b[54;3u\x1b[53;3u\x1b[57449;3:3u", {Mod(), Mod(), Mod(), A(65)}},
    {"Alt code with Meta", "\x1b[57446u\x1b[57;33u\x1b[57446;33:3u\x1b[57452u\x1b[56;33u\x1b[57452;33:3u", {Mod(), Mod(), A(9), Mod(), Mod(), A(8)}},
    {"Alt code of codes other keys share", "\x1b[57443u\x1b[51;3u\x1b[57443;3:3u\x1b[57443u\x1b[50;3u\x1b[55;3u\x1b[57443;3:3u",
     {Mod(), Mod(), A(3), Mod(), Mod(), Mod(), A(27)}},
    {"Alt code 0 and 256 are nothing", "\x1b[57443u\x1b[48;3u\x1b[57443;3:3u\x1b[57443u\x1b[50;3u\x1b[53;3u\x1b[54;3u\x1b[57443;3:3u",
     {Mod(), Mod(), Mod(), Mod(), Mod(), Mod()}},
    {"Alt code: a digit's repeat is a digit", "\x1b[57443u\x1b[49;3u\x1b[49;3:2u\x1b[49;3:3u\x1b[57443;3:3u", {Mod(), Mod(), Mod(), A(11)}},
    {"Alt code: another key starts afresh", "\x1b[57443u\x1b[49;3u\x1b[97;3u\x1b[50;3u\x1b[57443;3:3u", {Mod(), Mod(), X(scan::kAltA), Mod(), A(2)}},
    {"Alt code: an arrow starts afresh", "\x1b[57443u\x1b[49;3u\x1b[1;3A\x1b[57443;3:3u", {Mod(), Mod(), X(scan::kAltUp)}},
    {"Alt released alone", "\x1b[57443u\x1b[57443;3:3u", {Mod()}},
    // A modifier alone is a key for a wait; its repeat and release are nothing.
    {"Shift alone", "\x1b[57441u\x1b[57441;2:2u\x1b[57441;2:3u", {Mod()}},
    {"Ctrl alone", "\x1b[57442u\x1b[57442;5:3u", {Mod()}},
    {"right Shift, right Ctrl, Super, AltGr", "\x1b[57447u\x1b[57448u\x1b[57444u\x1b[57453u", {Mod(), Mod(), Mod(), Mod()}},
    {"Caps Lock, Num Lock", "\x1b[57358u\x1b[57360u\x1b[57358;65:3u", {Mod(), Mod()}},
    // Ctrl+Pause is Ctrl+Break; Pause alone ends a wait as a modifier does.
    {"Ctrl+Pause", "\x1b[57362;5u\x1b[57362;5:2u\x1b[57362;5:3u", {Break()}},
    {"Ctrl+Scroll Lock", "\x1b[57359;5u", {Break()}},
    {"Pause alone", "\x1b[57362u\x1b[57362;1:3u", {Mod()}},
    // ESC that begins no sequence is Esc: Alt is reported by itself.
    {"ESC and a key is never Alt", "\x1b" "a\x1b" "1\x1b\x7f", {C(code::kEsc), C('a'), C(code::kEsc), C('1'), C(code::kEsc), C(code::kBackspace)}},
    {"a device control string is no key", "\x1bPa\x1b\\", {}},
    // Keys the console has no key for.
    {"F13, media keys, Menu", "\x1b[57376u\x1b[57428u\x1b[57441;1:2u\x1b[57363u", {}},
    {"control codes typed as text", "\x1b[0u\x1b[1u", {}},
    // Replies still come among the keys.
    {"flags among keys", "\x1b[97u\x1b[?27u\x1b[98u", {C('a'), Flags(27), C('b')}},
    {"plain UTF-8 text", "\xc3\xa9" "b", {C(130), C('b')}},
};

// In the Alt code rows above, pressing Alt and each digit gives a modifier event, and Alt's
// release gives the code. The keypad digits run up from 57399 for 0, so 57400, 57402, 57399 is 1,
// 3, 0 and gives 130. Without Num Lock the cursor keys count by their place on the pad: End, Down
// and the centre are 1, 2, 5 and give 125. A key that is no digit throws the number away, so 1, a,
// 2 ends as Alt+A and code 2.
INSTANTIATE_TEST_SUITE_P(Keys, ProtocolTable, ::testing::ValuesIn(kProtocol), CaseName);

// Mouse reports, once they were asked for: a press of the first button is
// a press on the terminal's cell (row, column), with or without the keyboard
// protocol; everything else a mouse reports is nothing, and none of it is
// ever typed.
struct MouseCase {
  const char* name;
  bool asked;  // the back end asked for mouse reports
  std::string bytes;
  // One list for both runs: the result may not depend on the keyboard protocol.
  std::vector<DecodedInput> keys;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name << " " << ::testing::PrintToString(c.bytes); }

class MouseTable : public ::testing::TestWithParam<MouseCase> {};

// Runs each row twice, on a fresh decoder each time so that nothing left from the first run
// reaches the second. EXPECT_EQ lets the second run go on when the first has failed.
TEST_P(MouseTable, DecodesWithAndWithoutTheProtocol) {
  const MouseCase& c = GetParam();
  for (const bool protocol : {false, true}) {
    KeyDecoder d;
    d.setKeyboardProtocol(protocol);
    d.setMouseReports(c.asked);
    d.feed(c.bytes, Micros{1000});
    // Far past the delays, so a broken or cut report has to be settled by now, and anything it
    // leaked as typed characters would be in the list.
    d.advance(Micros{20'000'000});
    std::vector<DecodedInput> out;
    while (auto e = d.next()) out.push_back(*e);
    EXPECT_EQ(Show(out), Show(c.keys)) << (protocol ? "with the protocol" : "without it");
  }
}

// In the SGR form the button number carries flags: 4, 8 and 16 are Shift, Meta and Ctrl and leave
// it the first button, while 32 marks motion and 64 the wheel, which give nothing. A final m is a
// release, and a column or row of 0 is refused since cells count from 1. The older form sends
// three bytes, each with 32 added: a space is button 0, '(' is 40 and so column 8, '&' is 38 and
// so row 6. The byte 0xFF gives column 223, the farthest this form reaches.
const MouseCase kMouse[] = {
    {"SGR press", true, "\x1b[<0;10;5M", {P(5, 10)}},
    {"SGR press and release", true, "\x1b[<0;1;1M\x1b[<0;1;1m", {P(1, 1)}},
    {"SGR press far out", true, "\x1b[<0;300;200M", {P(200, 300)}},
    {"SGR press with Shift, Meta, Ctrl", true, "\x1b[<4;2;3M\x1b[<8;2;3M\x1b[<16;2;3M", {P(3, 2), P(3, 2), P(3, 2)}},
    {"SGR other buttons", true, "\x1b[<1;2;3M\x1b[<2;2;3M\x1b[<3;2;3M\x1b[<128;2;3M", {}},
    {"SGR motion and drags", true, "\x1b[<32;2;3M\x1b[<35;4;4M", {}},
    {"SGR wheel", true, "\x1b[<64;2;3M\x1b[<65;2;3M", {}},
    {"SGR broken", true, "\x1b[<0;2M\x1b[<0;2;3;4M\x1b[<0;;3M\x1b[<0;0;3M\x1b[<0:1;2;3M\x1b[<0;2;3x", {}},
    {"SGR with keys around", true, "a\x1b[<0;9;9Mb", {C('a'), P(9, 9), C('b')}},
    {"SGR unasked: consumed all the same", false, "\x1b[<0;10;5M\x1b[<0;10;5mq", {P(5, 10), C('q')}},
    {"SGR overlong", true, "\x1b[<0;" + std::string(100, '1') + ";1Mz", {C('z')}},
    {"older form press", true, "\x1b[M !!", {P(1, 1)}},
    {"older form press far in", true, "\x1b[M \xff\x7f", {P(95, 223)}},
    {"older form release, other buttons, wheel", true, "\x1b[M#!!\x1b[M!!!\x1b[M`!!\x1b[M@!!", {}},
    {"older form among keys", true, "x\x1b[M (&y", {C('x'), P(6, 8), C('y')}},
};

// These names have no index in front, so each row's name must still differ from the others once
// Identifier() has turned its punctuation into underscores and cut it at about 60 characters.
INSTANTIATE_TEST_SUITE_P(Reports, MouseTable, ::testing::ValuesIn(kMouse),
                         [](const ::testing::TestParamInfo<MouseCase>& row) { return Identifier(row.param.name); });

// Bytes that come in pieces with pauses between them: replies awaited or
// late, cut in the middle, and keys around them.
struct Piece {
  Micros gap;         // after the previous piece
  std::string bytes;  // empty: time passes only
};

// A row of pieces on one decoder. Only the end is looked at: keys that came out early and keys
// that came out late stand in one list, so a row about timing has to stop at the moment it wants
// to check.
struct TimedCase {
  const char* name;
  bool awaiting;      // queries were sent just before the first piece
  bool protocol;
  std::vector<Piece> pieces;
  // No time passes after the last piece. A row that expects a delay to run out ends in a piece
  // without bytes.
  std::vector<DecodedInput> keys;  // what has come right after the last piece
  bool mouse = false;  // mouse reports were asked for
};

// Gives each gap in whole milliseconds, the rest cut off, in front of its bytes.
void PrintTo(const TimedCase& c, std::ostream* os) {
  *os << c.name << (c.awaiting ? ", awaited:" : ":");
  for (const Piece& p : c.pieces) *os << " +" << p.gap.count() / 1000 << "ms " << ::testing::PrintToString(p.bytes);
}

class TimedTable : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedTable, Decodes) {
  const TimedCase& c = GetParam();
  KeyDecoder d;
  d.setKeyboardProtocol(c.protocol);
  d.setMouseReports(c.mouse);
  Micros now{1000};
  // The queries go out at the starting time, before the first gap, so that gap is also the time
  // the terminal took to answer.
  if (c.awaiting) d.expectReplies(now);
  for (const Piece& p : c.pieces) {
    now += p.gap;
    // Time moves before the new bytes arrive, so a delay that ended within the gap settles the old
    // bytes by themselves. In "Alt+P then a digit typed later" this is what makes the 1 a key of
    // its own and not the start of a reply.
    d.advance(now);
    d.feed(p.bytes, now);
  }
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  EXPECT_EQ(Show(out), Show(c.keys));
}

// Units for the gaps below, so that 400 * kMs reads as 400 milliseconds.
constexpr Micros kMs{1000};
constexpr Micros kSecond{1'000'000};

// The rows that use the decoder's own constants follow them when they change, but the plain gaps
// set bounds. A pause of 100 ms must end a typed Alt+P, so kEscapeDelay may not be longer. ESC P
// awaited, and ESC [ with mouse reports on, must last 400 ms, so kReplyDelay has to be longer than
// that. Replies and mouse reports already recognised are cut by pauses of 2 seconds and still
// decode, so kLateReplyDelay has to be longer than 2 seconds. "kReplyDelay - kMs" stops one
// millisecond short and expects nothing yet.
const TimedCase kTimed[] = {
    {"late XTGETTCAP", false, false, {{4 * kSecond, "\x1bP1+r436f=323536\x1b\\"}, {kMs, "m"}}, {Colours(256), C('m')}},
    {"late XTGETTCAP paused mid way", false, false,
     {{4 * kSecond, "\x1bP1+r43"}, {kSecond, "6f=323536\x1b"}, {kSecond, "\\"}, {kMs, "m"}}, {Colours(256), C('m')}},
    {"awaited XTGETTCAP paused after its start", true, false, {{kMs, "\x1bP1+r"}, {kSecond, "436f=3136\x1b\\"}}, {Colours(16)}},
    {"awaited ESC P paused within the reply delay", true, false, {{kMs, "\x1bP"}, {400 * kMs, "1+r436f=38\x1b\\"}}, {Colours(8)}},
    {"late XTVERSION paused", false, false, {{5 * kSecond, "\x1bP>|XTe"}, {2 * kSecond, "rm(390)\x1b\\"}}, {Name("XTerm(390)")}},
    {"late OSC 4 paused", false, false, {{4 * kSecond, "\x1b]4;255;rgb:ee"}, {kSecond, "ee/eeee/eeee\x07x"}}, {Entry(255), C('x')}},
    {"late device attributes paused", false, false, {{4 * kSecond, "\x1b[?64;1"}, {kSecond, ";2c"}}, {Attributes()}},
    {"late keyboard flags paused", false, true, {{4 * kSecond, "\x1b[?"}, {kSecond, "27u"}}, {Flags(27)}},
    {"late secondary DA and mode paused", false, false, {{4 * kSecond, "\x1b[>41;3"}, {kSecond, "90;0c\x1b[?1036;"}, {kSecond, "2$y"}},
     {Secondary(41, 390), ModeIs(1036, 2)}},
    {"a reply begun and abandoned settles at last", false, false,
     {{kMs, "\x1bP1+r436f"}, {KeyDecoder::kLateReplyDelay, ""}, {kMs, "x"}}, {C('x')}},
    {"a report begun and abandoned settles at last", false, false, {{kMs, "\x1b[?64;1"}, {KeyDecoder::kLateReplyDelay, "x"}}, {C('x')}},
    {"Alt+P typed settles after the escape delay", false, false, {{kMs, "\x1bP"}, {KeyDecoder::kEscapeDelay, ""}}, {X(scan::AltLetter('P'))}},
    {"Alt+P then a digit typed later", false, false, {{kMs, "\x1bP"}, {100 * kMs, "1"}}, {X(scan::AltLetter('P')), C('1')}},
    {"Alt+P and 1+ typed", false, false, {{kMs, "\x1bP1+"}, {100 * kMs, "x"}}, {X(scan::AltLetter('P')), C('1'), C('+'), C('x')}},
    {"ESC P while awaited waits the reply delay", true, false, {{kMs, "\x1bP"}, {KeyDecoder::kReplyDelay - kMs, ""}}, {}},
    {"ESC P with the protocol: Esc and P", false, true, {{kMs, "\x1bP"}, {KeyDecoder::kEscapeDelay, ""}}, {C(code::kEsc), C('P')}},
    // Without the protocol an Alt code waits for another digit; with it, for Alt's release only.
    {"Alt code waits without the protocol", false, false, {{kMs, "\x1b" "1"}, {KeyDecoder::kAltCodeDelay - kMs, ""}}, {}},
    {"Alt code after its pause", false, false, {{kMs, "\x1b" "1"}, {KeyDecoder::kAltCodeDelay, ""}}, {A(1)}},
    {"Alt code held long with the protocol", false, true,
     {{kMs, "\x1b[57443u\x1b[52;3u"}, {2 * kSecond, "\x1b[50;3u"}, {2 * kSecond, ""}}, {Mod(), Mod(), Mod()}},
    {"Alt code at Alt's release", false, true,
     {{kMs, "\x1b[57443u\x1b[52;3u"}, {2 * kSecond, "\x1b[50;3u"}, {2 * kSecond, "\x1b[57443;3:3u"}}, {Mod(), Mod(), Mod(), A(42)}},
    // Esc at once with the protocol; a lone ESC byte settles as before.
    {"Esc key at once", false, true, {{kMs, "\x1b[27u"}}, {C(code::kEsc)}},
    {"ESC then a letter at once", false, true, {{kMs, "\x1b"}, {kMs, "a"}}, {C(code::kEsc), C('a')}},
    {"ESC then a letter without the protocol", false, false, {{kMs, "\x1b"}, {kMs, "a"}}, {X(scan::kAltA)}},
    {"lone ESC byte with the protocol", false, true, {{kMs, "\x1b"}, {KeyDecoder::kEscapeDelay, ""}}, {C(code::kEsc)}},
    {"ESC [ settled with the protocol", false, true, {{kMs, "\x1b["}, {KeyDecoder::kEscapeDelay, ""}}, {C(code::kEsc), C('[')}},
    // A mouse report cut by a slow line is a report still, and types nothing.
    {"SGR press paused mid way", false, false, {{kMs, "\x1b[<0;1"}, {2 * kSecond, "2;7M"}, {kMs, "x"}}, {P(7, 12), C('x')}, true},
    {"SGR press paused after ESC [ <", false, true, {{kMs, "\x1b[<"}, {kSecond, "0;3;4M"}}, {P(4, 3)}, true},
    {"SGR release late and paused, unasked", false, false, {{kMs, "\x1b[<0;80;2"}, {kSecond, "5m"}, {kMs, "y"}}, {C('y')}},
    {"older form paused between its bytes", false, false, {{kMs, "\x1b[M "}, {kSecond, "!"}, {kSecond, "\""}}, {P(2, 1)}, true},
    {"ESC [ waits for a report's rest", false, false, {{kMs, "\x1b["}, {400 * kMs, "<0;5;5M"}}, {P(5, 5)}, true},
    {"ESC [ alone is Alt+[ after the reply delay", false, false, {{kMs, "\x1b["}, {KeyDecoder::kReplyDelay, ""}},
     {X(scan::kAltLeftBracket)}, true},
    {"an abandoned report settles at last", false, false, {{kMs, "\x1b[<0;1"}, {KeyDecoder::kLateReplyDelay, "z"}}, {C('z')}, true},
};

// Named by the row's name alone, as the mouse table is, so the names here have to stay distinct as
// well.
INSTANTIATE_TEST_SUITE_P(Pieces, TimedTable, ::testing::ValuesIn(kTimed),
                         [](const ::testing::TestParamInfo<TimedCase>& row) { return Identifier(row.param.name); });

TEST(KeyDecoderReplies, WithoutQueriesEscPIsAltPAndReportsStillNoKeys) {
  // ESC P with nothing behind it, once the clock has run on, can only have been typed.
  EXPECT_EQ(Show(DecodeAll("\x1bP")), Show({X(scan::AltLetter('P'))}));
  // More right behind it: a device control string, no reply of ours, skipped.
  EXPECT_EQ(Show(DecodeAll("\x1bPx")), "");
  // Whatever arrives unasked leaks nothing into the line.
  EXPECT_EQ(Show(DecodeAll("\x1b]4;1;rgb:0/0/0\x1b\\\x1b[?1;2c")), Show({Entry(1), Attributes()}));
}

// Sends a capability answer and the device attributes one byte at a time, moving the clock after
// each, so every place where a slow line could cut them is tried in one run.
TEST(KeyDecoderReplies, AReplySplitAcrossSlowReadsStillDecodes) {
  KeyDecoder d;
  d.expectReplies(Micros{0});
  // 25 bytes at 30 ms apart take 750 ms, counted from 1 ms. A longer text here could outlast the
  // reply wait, and the test would then check something else.
  const std::string reply = "\x1bP1+r436f=323536\x1b\\\x1b[?1;2c";
  Micros now{1000};
  for (const char c : reply) {
    d.feed(std::string(1, c), now);
    now += Micros{30'000};  // past the escape delay, within the reply's (all of it within the reply wait)
    d.advance(now);
  }
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  EXPECT_EQ(Show(out), Show({Colours(256), Attributes()}));
  // The attributes close the wait before its time is up.
  EXPECT_FALSE(d.awaitingReplies(now)) << "the device attributes end the wait";
  d.feed("\x1bP", now);
  // With the wait over, ESC P is back to the short escape delay; were replies still awaited, it
  // would have to hold out for the reply delay and nothing would be there to read.
  d.advance(now + KeyDecoder::kEscapeDelay);
  EXPECT_EQ(Show({*d.next()}), Show({X(scan::AltLetter('P'))}));
}

// A terminal that answers nothing must not hold up Alt+P for good, so the wait has an end of its
// own. The end is exclusive: one microsecond before kReplyWait replies are still awaited, at
// kReplyWait they are not.
TEST(KeyDecoderReplies, AwaitingEndsByItselfWhenNoAttributesCome) {
  KeyDecoder d;
  d.expectReplies(Micros{0});
  EXPECT_TRUE(d.awaitingReplies(KeyDecoder::kReplyWait - Micros{1}));
  EXPECT_FALSE(d.awaitingReplies(KeyDecoder::kReplyWait));
}

// Checks both sides of the limit: nothing one microsecond before the delay is up, Esc exactly when
// it is.
TEST(KeyDecoderTiming, LoneEscWaitsForTheEscapeDelay) {
  KeyDecoder d;
  d.feed("\x1b", Micros{0});
  EXPECT_FALSE(d.next());
  ASSERT_TRUE(d.deadline());
  // The deadline is a point in time and not a length. It equals the delay only because the byte
  // came at time 0.
  EXPECT_EQ(*d.deadline(), KeyDecoder::kEscapeDelay);
  d.advance(KeyDecoder::kEscapeDelay - Micros{1});
  EXPECT_FALSE(d.next());
  d.advance(KeyDecoder::kEscapeDelay);
  EXPECT_EQ(Show({*d.next()}), "c27 ");
  EXPECT_TRUE(d.idle());
  // No deadline is left once nothing is pending, so a caller that sleeps until the deadline is not
  // woken for nothing.
  EXPECT_FALSE(d.deadline());
}

// Cuts one sequence after the bracket and again before its last letter, 5 ms apart, and expects a
// single key: 115 is the scan code of Ctrl+Left.
TEST(KeyDecoderTiming, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder d;
  d.feed("\x1b[", Micros{0});
  d.feed("1;5", Micros{5000});
  d.feed("D", Micros{10'000});
  EXPECT_EQ(Show({*d.next()}), "x115 ");
  EXPECT_FALSE(d.next());
}

TEST(KeyDecoderTiming, EscFollowedLateIsEscThenTheKey) {
  KeyDecoder d;
  d.feed("\x1b", Micros{0});
  // No advance() comes between the two feeds, so feed() itself has to notice from its time that
  // the ESC has waited too long. Otherwise the three bytes would join into the Up key.
  d.feed("[A", KeyDecoder::kEscapeDelay + Micros{1});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  // Esc, then '[' (91) and 'A' (65) as typed characters.
  EXPECT_EQ(Show(out), "c27 c91 c65 ");
}

// 4 and 2, each with Alt, make 4 * 10 + 2, so one key with code 42 and not two keys.
TEST(KeyDecoderTiming, AltCodeIsDeliveredAfterItsPause) {
  KeyDecoder d;
  d.feed("\x1b" "4", Micros{0});
  d.feed("\x1b" "2", Micros{200'000});  // still the same code: the pause restarts
  d.advance(Micros{200'000} + KeyDecoder::kAltCodeDelay - Micros{1});
  EXPECT_FALSE(d.next());
  ASSERT_TRUE(d.deadline());
  // Counted from the second digit at 200 ms and not from the first, so a slow typist gets the full
  // pause after each digit.
  EXPECT_EQ(*d.deadline(), Micros{200'000} + KeyDecoder::kAltCodeDelay);
  d.advance(*d.deadline());
  EXPECT_EQ(Show({*d.next()}), "alt42 ");
  EXPECT_TRUE(d.idle());
}

// ESC [ 1; could still become a cursor key, so its bytes are held at first and then thrown away,
// not typed. A cut that can only be a reply, such as ESC [ ?64;1 in kTimed, is kept through the
// same second.
TEST(KeyDecoderTiming, UnfinishedSequenceIsDroppedAfterTheDelay) {
  KeyDecoder d;
  d.feed("\x1b[1;", Micros{0});
  d.advance(Micros{1'000'000});
  EXPECT_FALSE(d.next());
  // One microsecond after the drop the A is a letter; were the old bytes still held, it would
  // complete them as an arrow key.
  d.feed("A", Micros{1'000'001});
  EXPECT_EQ(Show({*d.next()}), "c65 ");
}

// The same two bytes are read both ways. In Latin-1 each is a character by itself. In UTF-8, E9
// opens a character of three bytes and A4 continues it, so it never gets finished and is dropped
// without even a beep.
TEST(KeyDecoderLocale, NonUtf8BytesAreLatin1) {
  // é is 130; ¤ has no code page 437 code.
  EXPECT_EQ(Show(DecodeAll("\xe9\xa4", false)), Show({C(130), DecodedInput::Beep()}));
  // The same bytes are no UTF-8.
  EXPECT_EQ(Show(DecodeAll("\xe9\xa4", true)), "");
}

}  // namespace
}  // namespace nuvo
