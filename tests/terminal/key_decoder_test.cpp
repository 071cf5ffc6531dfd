/*
 * Feeds raw terminal bytes to a KeyDecoder and checks the keys, beeps, breaks and query replies
 * that come out. The two tables share Case: each row's bytes go through DecodeAll, and the result
 * is compared with the expected inputs as text made by Show. The later tests drive a decoder by
 * hand, because what they check is when something comes out. Time is passed in as a number of
 * microseconds with every feed and advance, so no test sleeps and a delay can be checked to the
 * microsecond.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/param_name.h"

namespace nuvo {
namespace {

using Micros = KeyDecoder::Micros;

// What a decoder gives for bytes, once every pending timer has run out.
// With `awaiting`, queries were sent just before the bytes came.
std::vector<DecodedInput> DecodeAll(std::string_view bytes, bool utf8 = true, bool awaiting = false) {
  // A fresh decoder for each call, so no half-read sequence, Alt code or wait for replies carries
  // over from one case to the next.
  KeyDecoder d(utf8);
  // The wait has to start before the bytes are fed, since it decides how ESC P is read. The times
  // run forward: 500, 1000, then ten seconds.
  if (awaiting) d.expectReplies(Micros{500});
  d.feed(bytes, Micros{1000});
  // Some input is settled only by time passing: a lone ESC becomes the Esc key, Alt digits become
  // one code, and an unfinished string is dropped. Without this step those cases would yield
  // nothing or be left pending.
  d.advance(Micros{10'000'000});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

// Short names keep the tables readable: K wraps a pressed key, C is a plain character code, A a
// code typed as Alt digits, X an extended key by scan code. C and A of the same number are
// different inputs, and Show prints them as "c65" and "alt65".
DecodedInput K(Key k) { return DecodedInput::Event(InputEvent::Pressed(k)); }
DecodedInput C(int c) { return K(Key::Char(static_cast<std::uint8_t>(c))); }
DecodedInput A(int c) { return K(Key::AltCode(static_cast<std::uint8_t>(c))); }
DecodedInput X(std::uint8_t s) { return K(Key::Extended(s)); }
// Function key n of a run (F1.., Shift+F1.., Ctrl+F1..).
DecodedInput Fn(std::uint8_t first, int n) { return X(scan::FunctionKey(first, n)); }

// Turns inputs into one line of text, which is what the tests compare, so a failure reads as keys.
// Only what is printed here is checked: an extended key shows its scan code and not its character
// code, and two inputs that print alike count as equal.
std::string Show(const std::vector<DecodedInput>& v) {
  std::string s;
  for (const auto& d : v) {
    // The type is tested first because the event is only looked at for inputs that are neither a
    // beep nor a reply. Break comes before the key for the same reason: it prints no code.
    if (d.type == DecodedInput::Type::kBeep) s += "beep ";
    else if (d.type == DecodedInput::Type::kReply) s += "reply" + std::to_string(static_cast<int>(d.reply.kind)) + ":" + std::to_string(d.reply.value) + " ";
    else if (d.event.kind == InputKind::kBreak) s += "break ";
    else if (d.event.key.extended()) s += "x" + std::to_string(d.event.key.scan) + " ";
    else s += (d.event.key.altCode ? "alt" : "c") + std::to_string(d.event.key.code) + " ";
  }
  return s;
}

// One row of either table. The bytes are a std::string rather than a C string so that a row can
// hold a NUL byte, and keys may hold replies and beeps as well as key presses.
struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<DecodedInput> keys;
};

// GoogleTest finds this by its name and argument types when it prints a parameter. PrintToString
// escapes the control bytes, so a failing case doesn't send live escape sequences to the terminal
// running the tests.
void PrintTo(const Case& c, std::ostream* os) { *os << c.terminal << " " << ::testing::PrintToString(c.bytes); }

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, Decodes) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << c.terminal;
}

// Literals such as "\x1b" "1" are split because a hex escape takes every hex digit that follows:
// "\x1b1" would be one escape, not ESC and a digit. The NUL row gives its length, or the string
// would end before it. Alt digits add up in decimal and wrap at 256: 9, 9, 9 is 999, and 999 - 3 *
// 256 is 231.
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
    {"garbage", "\x1b[>0;1c\x1b[<0;1;1M\x1b[?1;2$y", {}},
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

// Test names within a suite must be unique, and labels such as "any" and "xterm" repeat, so the
// bytes are made part of the name.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::ValuesIn(kCases), [](const auto& i) {
  return testing::WordsName(i.param.terminal) + "_" + testing::BytesName(i.param.bytes);
});

DecodedInput Colours(int n) { return DecodedInput::Reply({TerminalReply::Kind::kColours, n}); }
DecodedInput Entry(int i) { return DecodedInput::Reply({TerminalReply::Kind::kPaletteEntry, i}); }
// The value is 0 whatever parameters the terminal lists: "?64;1;2;6;22" and "?6" are expected to
// give the same reply.
DecodedInput Attributes() { return DecodedInput::Reply({TerminalReply::Kind::kDeviceAttributes, 0}); }

// Answers to the colour queries (XTGETTCAP, OSC 4) and the device
// attributes, as terminals send them while they are awaited: each is a
// reply, never a key, and a broken or unknown one is nothing at all.
class ReplyTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyTable, Decodes) {
  const Case& c = GetParam();
  // The last argument starts the wait for replies before the bytes arrive. Without it ESC P would
  // be Alt+P and the rest of the answer would be typed as characters.
  EXPECT_EQ(Show(DecodeAll(c.bytes, true, true)), Show(c.keys)) << c.terminal;
}

// Names and values in the ESC P answers are ASCII written as pairs of hex digits: 323536 is "2",
// "5", "6", so Colours(256). An odd number of digits, a pair that isn't hex or a value that isn't
// a number gives no reply, and no keys either.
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
    {"ESC inside cuts the string short", "\x1bP1+r436f=3\x1b[A", {X(scan::kUp)}},
    {"a string too long", "\x1bP1+r" + std::string(400, '3') + "\x1b\\z", {C('z')}},
    {"unfinished string is dropped", "\x1bP1+r436f=32", {}},
    {"unfinished OSC is dropped", "\x1b]4;255;rgb:ff", {}},
    {"Alt+P alone while awaiting", "\x1bP", {X(scan::AltLetter('P'))}},
};

// The labels here differ from row to row, so a new row needs a label of its own to keep the test
// names unique.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTable, ::testing::ValuesIn(kReplies),
                         [](const auto& i) { return testing::WordsName(i.param.terminal); });

// Only ESC P depends on the wait. An OSC 4 answer or device attributes that nobody asked for still
// come out as replies.
TEST(KeyDecoderReplies, WithoutQueriesEscPIsAltPAndReportsStillNoKeys) {
  EXPECT_EQ(Show(DecodeAll("\x1bPx")), Show({X(scan::AltLetter('P')), C('x')}));
  // Whatever arrives unasked leaks nothing into the line.
  EXPECT_EQ(Show(DecodeAll("\x1b]4;1;rgb:0/0/0\x1b\\\x1b[?1;2c")), Show({Entry(1), Attributes()}));
}

TEST(KeyDecoderReplies, AReplySplitAcrossSlowReadsStillDecodes) {
  KeyDecoder d;
  d.expectReplies(Micros{0});
  const std::string reply = "\x1bP1+r436f=323536\x1b\\\x1b[?1;2c";
  Micros now{1000};
  for (const char c : reply) {
    d.feed(std::string(1, c), now);
    now += Micros{100'000};  // far past the escape delay, within the reply's
    d.advance(now);
  }
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  EXPECT_EQ(Show(out), Show({Colours(256), Attributes()}));
  EXPECT_FALSE(d.awaitingReplies(now)) << "the device attributes end the wait";
  // With the wait over, the same two bytes that opened the reply are Alt+P again, given once the
  // escape delay has passed.
  d.feed("\x1bP", now);
  d.advance(now + KeyDecoder::kEscapeDelay);
  EXPECT_EQ(Show({*d.next()}), Show({X(scan::AltLetter('P'))}));
}

TEST(KeyDecoderReplies, AwaitingEndsByItselfWhenNoAttributesCome) {
  KeyDecoder d;
  d.expectReplies(Micros{0});
  // The wait covers the times from its start up to, but not including, kReplyWait: one microsecond
  // before it is still waiting, at it no longer.
  EXPECT_TRUE(d.awaitingReplies(KeyDecoder::kReplyWait - Micros{1}));
  EXPECT_FALSE(d.awaitingReplies(KeyDecoder::kReplyWait));
}

TEST(KeyDecoderTiming, LoneEscWaitsForTheEscapeDelay) {
  KeyDecoder d;
  d.feed("\x1b", Micros{0});
  EXPECT_FALSE(d.next());
  // ASSERT rather than EXPECT, since the next line dereferences the deadline. It is the time the
  // ESC came, here 0, plus the delay, and advancing to exactly that time is enough to release the
  // key.
  ASSERT_TRUE(d.deadline());
  EXPECT_EQ(*d.deadline(), KeyDecoder::kEscapeDelay);
  d.advance(KeyDecoder::kEscapeDelay - Micros{1});
  EXPECT_FALSE(d.next());
  d.advance(KeyDecoder::kEscapeDelay);
  EXPECT_EQ(Show({*d.next()}), "c27 ");
  EXPECT_TRUE(d.idle());
  EXPECT_FALSE(d.deadline());
}

TEST(KeyDecoderTiming, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder d;
  d.feed("\x1b[", Micros{0});
  d.feed("1;5", Micros{5000});
  d.feed("D", Micros{10'000});
  // Scan code 115 is the same key the table expects as kCtrlLeft for ESC [1;5D in one piece. No
  // advance is called, so the final byte alone completes the sequence.
  EXPECT_EQ(Show({*d.next()}), "x115 ");
  EXPECT_FALSE(d.next());
}

TEST(KeyDecoderTiming, EscFollowedLateIsEscThenTheKey) {
  KeyDecoder d;
  d.feed("\x1b", Micros{0});
  // No advance comes between the two reads: feed itself has to settle the ESC whose delay has run
  // out before it takes the new bytes. Otherwise ESC [A would be read as the Up key.
  d.feed("[A", KeyDecoder::kEscapeDelay + Micros{1});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  EXPECT_EQ(Show(out), "c27 c91 c65 ");
}

TEST(KeyDecoderTiming, AltCodeIsDeliveredAfterItsPause) {
  KeyDecoder d;
  d.feed("\x1b" "4", Micros{0});
  d.feed("\x1b" "2", Micros{200'000});  // still the same code: the pause restarts
  d.advance(Micros{200'000} + KeyDecoder::kAltCodeDelay - Micros{1});
  EXPECT_FALSE(d.next());
  ASSERT_TRUE(d.deadline());
  // Counted from the second digit at 200 ms, not from the first at 0. The digits make 4 * 10 + 2 =
  // 42.
  EXPECT_EQ(*d.deadline(), Micros{200'000} + KeyDecoder::kAltCodeDelay);
  d.advance(*d.deadline());
  EXPECT_EQ(Show({*d.next()}), "alt42 ");
  EXPECT_TRUE(d.idle());
}

TEST(KeyDecoderTiming, UnfinishedSequenceIsDroppedAfterTheDelay) {
  KeyDecoder d;
  d.feed("\x1b[1;", Micros{0});
  d.advance(Micros{1'000'000});
  EXPECT_FALSE(d.next());
  // Had the unfinished sequence been kept, this A would complete it as a cursor key. A plain 65
  // shows that the decoder started afresh.
  d.feed("A", Micros{1'000'001});
  EXPECT_EQ(Show({*d.next()}), "c65 ");
}

TEST(KeyDecoderLocale, NonUtf8BytesAreLatin1) {
  // é is 130; ¤ has no code page 437 code.
  EXPECT_EQ(Show(DecodeAll("\xe9\xa4", false)), Show({C(130), DecodedInput::Beep()}));
  // The same bytes are no UTF-8.
  EXPECT_EQ(Show(DecodeAll("\xe9\xa4", true)), "");
}

}  // namespace
}  // namespace nuvo
