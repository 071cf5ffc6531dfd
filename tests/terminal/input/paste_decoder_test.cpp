// Bytes that are no keys: a bracketed paste, typed by the console's paste
// rule; strings the terminal may send that the program never asked for
// (DCS, APC, PM, SOS), skipped whole; and the wait of a lone Esc once the
// terminal has had its time to answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/input/key_decoder.h"

namespace nuvo {
namespace {

using Micros = KeyDecoder::Micros;

std::string Show(const std::vector<DecodedInput>& v) {
  std::string s;
  for (const auto& d : v) {
    if (d.type == DecodedInput::Type::kBeep) s += "beep ";
    else if (d.type == DecodedInput::Type::kReply) s += "reply ";
    else if (d.event.key.extended()) s += "x" + std::to_string(d.event.key.scan) + " ";
    else if (d.event.key.altCode) s += "alt" + std::to_string(d.event.key.code) + " ";
    else if (d.event.key.code >= 0x21 && d.event.key.code < 0x7F) s += std::string(1, static_cast<char>(d.event.key.code)) + " ";
    else s += "c" + std::to_string(d.event.key.code) + " ";
  }
  return s;
}

std::vector<DecodedInput> Drain(KeyDecoder& d) {
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

// The bytes fed in one piece, then every timer run out.
std::string Decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder d(utf8);
  d.feed(bytes, Micros{1000});
  d.advance(Micros{100'000'000});
  return Show(Drain(d));
}

// The bytes fed one at a time, 1 ms apart: no sequence may depend on
// arriving in one read.
std::string DecodeByteByByte(std::string_view bytes) {
  KeyDecoder d;
  Micros t{1000};
  for (const char c : bytes) {
    d.feed(std::string_view(&c, 1), t);
    t += Micros{1000};
  }
  d.advance(t + Micros{100'000'000});
  return Show(Drain(d));
}

TEST(BracketedPaste, WhatComesBetweenTheBracketsIsTypedNeverDecodedAsKeys) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string typed;
  };
  const Row rows[] = {
      {"text and a line end as Enter", "\x1b[200~ab c\r\nd\x1b[201~", "a b c32 c c13 d "},
      {"a pasted Insert, Ctrl+C and Esc are nothing", "\x1b[200~\x1b[2~x\x03\x1b" "y\x1b[201~", "[ 2 ~ x y "},
      {"a pasted start marker is text's bytes, not a second paste", "\x1b[200~\x1b[200~z\x1b[201~", "[ 2 0 0 ~ z "},
      {"a half end marker is text too", "\x1b[200~\x1b[201x\x1b[20\x1b[201~", "[ 2 0 1 x [ 2 0 "},
      {"UTF-8 and typographic quotes", "\x1b[200~\xe2\x80\x9cq\xe2\x80\x9d \xc3\xa9\xe2\x80\x94\x1b[201~", "\" q \" c32 c130 - "},
      {"a heart is the character, never Ctrl+C", "\x1b[200~\xe2\x99\xa5\x1b[201~", "alt3 "},
      {"keys after the paste are keys again", "\x1b[200~a\x1b[201~\x1b[2~\x03", "a x82 c3 "},
      {"an empty paste types nothing", "\x1b[200~\x1b[201~", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Decode(r.bytes), r.typed);
    EXPECT_EQ(DecodeByteByByte(r.bytes), r.typed) << "one byte at a time";
  }
}

TEST(BracketedPaste, InALatin1LocaleEachByteIsACharacter) {
  EXPECT_EQ(Decode("\x1b[200~\xe9\x97\x1b[201~", false), "c130 ") << "0x97 is a C1 control: dropped";
}

TEST(BracketedPaste, AtMost4096KeysThenOneBeepAndTheRestUpToTheEndMarkerIsDropped) {
  std::string bytes = "\x1b[200~";
  bytes += std::string(5000, 'x');
  bytes += "\x1b[2~\x1b[201~q";
  KeyDecoder d;
  d.feed(bytes, Micros{1000});
  const std::vector<DecodedInput> out = Drain(d);
  ASSERT_EQ(out.size(), 4096U + 2U);
  EXPECT_EQ(Show({out[4095]}), "x ");
  EXPECT_EQ(Show({out[4096], out[4097]}), "beep q ") << "the cut beeps once, where the paste ends";
}

TEST(BracketedPaste, AnEndMarkerThatNeverComesEndsThePasteAfterAPauseOrABoundedSize) {
  {
    SCOPED_TRACE("a pause");
    KeyDecoder d;
    d.feed("\x1b[200~ab", Micros{1000});
    EXPECT_EQ(d.deadline(), Micros{1000} + KeyDecoder::kPasteDelay);
    d.advance(Micros{1000} + KeyDecoder::kPasteDelay);
    d.feed("\x1b[2~", Micros{1000} + KeyDecoder::kPasteDelay + Micros{1});
    EXPECT_EQ(Show(Drain(d)), "a b x82 ") << "keys are keys again";
  }
  {
    SCOPED_TRACE("the size");
    KeyDecoder d;
    std::string bytes = "\x1b[200~";
    bytes += std::string(KeyDecoder::kMaxPasteBytes, '\x01');  // all dropped, none typed
    bytes += "\x1b[2~";
    d.feed(bytes, Micros{1000});
    EXPECT_EQ(Show(Drain(d)), "x82 ");
  }
}

TEST(TerminalStrings, DcsApcPmAndSosAreSkippedWhole) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  const Row rows[] = {
      {"DCS that is no reply", "\x1bPqabc#1;2;3\x1b\\z", "z "},
      {"APC", "\x1b_Gi=1;OK\x1b\\z", "z "},
      {"PM", "\x1b^private\x1b\\z", "z "},
      {"SOS", "\x1bXstart of string\x1b\\z", "z "},
      {"a long one", "\x1b_" + std::string(100'000, 'A') + "\x1b\\z", "z "},
      {"Alt+P alone is still Alt+P", "\x1bP", "x25 "},
      {"Alt+X alone is still Alt+X", "\x1bX", "x45 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Decode(r.bytes), r.keys);
    EXPECT_EQ(DecodeByteByByte(r.bytes), r.keys) << "one byte at a time";
  }
}

// A lone ESC may be a reply cut short only while replies can still come:
// once the queries have had their time, or their answers are in, Esc is
// Esc after the usual wait, and Esc with Ctrl+C 200 ms later is two keys.
TEST(EscapeWait, FallsToItsNormalLengthOnceTheQueriesHadTheirTimeOrWereAnswered) {
  struct Row {
    const char* name;
    Micros escAt;
    bool answered;
    Micros waited;
  };
  const Micros sent{1'000'000};
  const Row rows[] = {
      {"while replies may come", sent + Micros{100'000}, false, KeyDecoder::kReplyDelay},
      {"no answer, and their time is up", sent + KeyDecoder::kReplyWait, false, KeyDecoder::kEscapeDelay},
      {"answered at once", sent + Micros{100'000}, true, KeyDecoder::kEscapeDelay},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KeyDecoder d;
    d.expectReplies(sent);
    if (r.answered) {
      d.feed("\x1b[?62;22c", sent + Micros{5'000});
      Drain(d);
    }
    d.feed("\x1b", r.escAt);
    EXPECT_EQ(d.deadline(), r.escAt + r.waited);
    d.advance(r.escAt + r.waited);
    EXPECT_EQ(Show(Drain(d)), "c27 ");
  }
  EXPECT_LE(KeyDecoder::kReplyWait, Micros{1'500'000}) << "a user's Esc soon after the start is Esc";
}

}  // namespace
}  // namespace nuvo
