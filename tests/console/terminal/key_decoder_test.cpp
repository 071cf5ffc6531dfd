/*
 * Feeds raw terminal bytes to the decoder and checks the key events, breaks and beeps that come
 * out. Bytes go in through feed with a time stamp, advance moves the clock on so that pending
 * input can settle, and next hands out the finished events one by one. The table tests let the
 * timers run out and look at the result alone, while the timing tests step the clock by hand
 * around each deadline. No real time passes, so the results don't depend on the machine's speed.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvo {
namespace {

using Micros = KeyDecoder::Micros;

// What a decoder gives for bytes, once every pending timer has run out.
std::vector<DecodedInput> DecodeAll(std::string_view bytes, bool utf8 = true) {
  // The events are read only after advance has moved the clock to ten seconds, so a lone Esc or an
  // unfinished Alt code at the end of the bytes is settled too.
  KeyDecoder d(utf8);
  d.feed(bytes, Micros{1000});
  d.advance(Micros{10'000'000});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

DecodedInput K(Key k) { return DecodedInput::Event(InputEvent::Pressed(k)); }
DecodedInput C(int c) { return K(Key::Char(static_cast<std::uint8_t>(c))); }
DecodedInput X(int s) { return K(Key::Extended(static_cast<std::uint8_t>(s))); }

// Events are compared as text so that a failure shows readable keys: c27 is the character with
// code 27, x72 the extended key with scan code 72. An empty string means that nothing was decoded.
std::string Show(const std::vector<DecodedInput>& v) {
  std::string s;
  for (const auto& d : v) {
    if (d.type == DecodedInput::Type::kBeep) s += "beep ";
    else if (d.event.kind == InputKind::kBreak) s += "break ";
    else if (d.event.key.extended()) s += "x" + std::to_string(d.event.key.scan) + " ";
    else s += "c" + std::to_string(d.event.key.code) + " ";
  }
  return s;
}

struct Case {
  const char* terminal;
  // A std::string and not a C string, since one case is a single zero byte and others are joined
  // from parts.
  std::string bytes;
  std::vector<DecodedInput> keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.terminal << " " << ::testing::PrintToString(c.bytes); }

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, Decodes) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << c.terminal;
}

// Literals are split after \x1b where a hex digit follows, because C++ would read "\x1b1" as one
// longer escape. Alt digits add up in decimal and are taken modulo 256: 9, 9, 9 gives 999 - 3 *
// 256 = 231. Any other key ends the code first, so 65 comes out before the x. An Esc inside an
// unfinished sequence drops that sequence and starts afresh, and an introducer left alone at the
// end counts as Alt with that character, as in Alt+[ with scan code 26.
const Case kCases[] = {
    // Plain characters and control codes in raw mode.
    {"any", "a", {C('a')}},
    {"any", "Az9 ~", {C('A'), C('z'), C('9'), C(' '), C('~')}},
    {"any", "\r", {C(13)}},
    {"any", "\n", {C(10)}},
    {"any", "\t", {C(9)}},
    {"any", "\x7f", {C(8)}},
    {"any", "\x08", {C(8)}},
    {"any", "\x01\x03\x11\x13\x1a\x1c\x1d\x1e\x1f", {C(1), C(3), C(17), C(19), C(26), C(28), C(29), C(30), C(31)}},
    {"any", std::string("\0", 1), {X(3)}},
    {"any", "\x1b", {C(27)}},
    {"any", "\x1b\x1b", {C(27), C(27)}},
    // xterm, normal cursor mode.
    {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
    {"xterm", "\x1b[H\x1b[F", {X(71), X(79)}},
    {"xterm", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(82), X(83), X(73), X(81)}},
    {"xterm", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {X(115), X(116), X(119), X(117)}},
    {"xterm", "\x1b[1;5A\x1b[1;5B", {X(141), X(145)}},
    {"xterm", "\x1b[1;2D\x1b[1;3D", {X(75), X(155)}},
    {"xterm", "\x1b[3;5~", {X(147)}},
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
    {"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(63), X(64), X(65), X(66), X(67), X(68)}},
    {"xterm", "\x1b[23~\x1b[24~", {X(133), X(134)}},
    {"xterm", "\x1b[1;2P\x1b[1;5P\x1b[15;2~\x1b[24;5~", {X(84), X(94), X(88), X(138)}},
    {"xterm", "\x1b[Z", {X(15)}},
    // xterm, application cursor mode and keypad.
    {"xterm app", "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", {X(72), X(80), X(77), X(75), X(71), X(79)}},
    {"xterm app", "\x1bOM\x1bOp\x1bOy\x1bOk", {C(13), C('0'), C('9'), C('+')}},
    {"old xterm", "\x1bO5D", {X(115)}},
    // tmux, screen.
    {"tmux", "\x1b[1~\x1b[4~", {X(71), X(79)}},
    // rxvt.
    {"rxvt", "\x1b[7~\x1b[8~", {X(71), X(79)}},
    {"rxvt", "\x1b[7^\x1b[8^\x1bOd\x1bOc", {X(119), X(117), X(115), X(116)}},
    {"rxvt", "\x1b[11~\x1b[14~", {X(59), X(62)}},
    {"rxvt", "\x1b[d\x1b[c", {X(75), X(77)}},
    // Linux console.
    {"linux", "\x1b[[A\x1b[[B\x1b[[E", {X(59), X(60), X(63)}},
    {"linux", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~", {X(71), X(79), X(82), X(83)}},
    // kitty keyboard protocol: Pause is Ctrl+Break.
    {"kitty", "\x1b[57362u", {DecodedInput::Event(InputEvent::Break())}},
    // Alt: letters are extended keys, digits build one character code.
    {"any", "\x1b" "a\x1bQ", {X(30), X(16)}},
    {"any", "\x1b" "1", {C(1)}},
    {"any", "\x1b" "1\x1b" "3\x1b" "0", {C(130)}},
    {"any", "\x1b" "2\x1b" "5\x1b" "6", {}},  // 256 mod 256 is 0: nothing
    {"any", "\x1b" "0", {}},
    {"any", "\x1b" "6\x1b" "5x", {C(65), C('x')}},
    {"any", "\x1b" "6\x1b" "5\x1b[A", {C(65), X(72)}},
    {"any", "\x1b" "6\x1b" "5\x1b", {C(65), C(27)}},
    {"any", "\x1b" "9\x1b" "9\x1b" "9", {C(231)}},
    // UTF-8: characters code page 437 has become their code, others beep.
    {"utf8", "\xc3\xa9", {C(130)}},
    {"utf8", "\xe2\x96\x88\xe2\x96\x92", {C(219), C(177)}},
    {"utf8", "\xe2\x82\xac", {DecodedInput::Beep()}},
    {"utf8", "\xf0\x9f\x98\x80x", {DecodedInput::Beep(), C('x')}},
    // Nothing unknown or broken leaks into the line.
    {"garbage", "\x1b[999~x", {C('x')}},
    {"garbage", "\x1b[?1;2c\x1b[>0;1c\x1b[<0;1;1M", {}},
    {"xterm", "\x1b[1;5Qz", {X(95), C('z')}},
    {"rxvt", "\x1b[12$\x1b[12@", {X(85), X(95)}},
    {"garbage", "\x1b[" + std::string(100, '1') + "~y", {C('y')}},
    {"garbage", "\x1b[1;2\x1b[A", {X(72)}},
    {"garbage", "\x1b[1;2\x03", {C(3)}},
    {"garbage", "\x1b[", {X(26)}},
    {"garbage", "\x1b" "O", {X(24)}},
    {"garbage", "\x80\xbf\xc3x\xff", {C('x')}},
    {"garbage", "\xc0\xaf\xed\xa0\x80", {}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::ValuesIn(kCases));

TEST(KeyDecoderTiming, LoneEscWaitsForTheEscapeDelay) {
  KeyDecoder d;
  d.feed("\x1b", Micros{0});
  EXPECT_FALSE(d.next());
  ASSERT_TRUE(d.deadline());
  // The bytes came at time 0, so the deadline equals the delay itself.
  EXPECT_EQ(*d.deadline(), KeyDecoder::kEscapeDelay);
  // One microsecond short of the deadline must give nothing; the deadline itself is enough.
  d.advance(KeyDecoder::kEscapeDelay - Micros{1});
  EXPECT_FALSE(d.next());
  d.advance(KeyDecoder::kEscapeDelay);
  EXPECT_EQ(Show({*d.next()}), "c27 ");
  // With the Esc delivered nothing is pending, so a caller has no timer left to wait for.
  EXPECT_TRUE(d.idle());
  EXPECT_FALSE(d.deadline());
}

// The pieces come 5 ms apart, within the escape delay, so they join into Ctrl+Left, scan code 115.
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
  // There is no advance in between: feed itself must settle the overdue Esc before it reads the
  // new bytes. Otherwise Esc, [ and A would join into the Up key.
  d.feed("[A", KeyDecoder::kEscapeDelay + Micros{1});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  EXPECT_EQ(Show(out), "c27 c91 c65 ");
}

TEST(KeyDecoderTiming, AltCodeIsDeliveredAfterItsPause) {
  KeyDecoder d;
  d.feed("\x1b" "4", Micros{0});
  // The first digit must still be pending at 200 ms, so this step relies on kAltCodeDelay being
  // longer than that. The digits 4 and 2 then make code 42.
  d.feed("\x1b" "2", Micros{200'000});  // still the same code: the pause restarts
  d.advance(Micros{200'000} + KeyDecoder::kAltCodeDelay - Micros{1});
  EXPECT_FALSE(d.next());
  ASSERT_TRUE(d.deadline());
  // The deadline counts from the second digit, not from the first.
  EXPECT_EQ(*d.deadline(), Micros{200'000} + KeyDecoder::kAltCodeDelay);
  d.advance(*d.deadline());
  EXPECT_EQ(Show({*d.next()}), "c42 ");
  EXPECT_TRUE(d.idle());
}

TEST(KeyDecoderTiming, UnfinishedSequenceIsDroppedAfterTheDelay) {
  KeyDecoder d;
  d.feed("\x1b[1;", Micros{0});
  d.advance(Micros{1'000'000});
  EXPECT_FALSE(d.next());
  // The A would have completed the sequence, but after the drop it is an ordinary character.
  d.feed("A", Micros{1'000'001});
  EXPECT_EQ(Show({*d.next()}), "c65 ");
}

// As UTF-8, E9 opens a three-byte character and A4 is a valid second byte. The third never comes,
// so the piece is dropped without even a beep.
TEST(KeyDecoderLocale, NonUtf8BytesAreLatin1) {
  // é is 130; ¤ has no code page 437 code.
  EXPECT_EQ(Show(DecodeAll("\xe9\xa4", false)), Show({C(130), DecodedInput::Beep()}));
  // The same bytes are no UTF-8.
  EXPECT_EQ(Show(DecodeAll("\xe9\xa4", true)), "");
}

}  // namespace
}  // namespace nuvo
