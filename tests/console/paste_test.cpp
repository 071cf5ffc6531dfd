// What a paste types: the one rule both back ends use.
#include "console/paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_console.h"
#include "headless/headless_backend.h"

namespace nuvo {
namespace {

// The cast goes through an unsigned byte because char may be signed: '\x82' has to reach Key::Char
// as 130, not as a negative number.
Key C(char ch) { return Key::Char(static_cast<std::uint8_t>(ch)); }
std::vector<Key> Chars(std::string_view text) {
  std::vector<Key> keys;
  for (const char ch : text) keys.push_back(C(ch));
  return keys;
}

TEST(TypePaste, CharactersLineEndsAndWhatIsDropped) {
  const Key enter = Key::Char(code::kEnter);
  struct Row {
    const char* name;
    std::u32string text;
    std::vector<Key> keys;
  };
  // Only the Esc itself is dropped from an escape sequence: "\x1b[2~" still types "[2~". The
  // literal in that row is split before its last b because "\x9bb" would be read as one longer hex
  // escape.
  const Row rows[] = {
      {"plain text", U"abc 1,2", Chars("abc 1,2")},
      {"LF, CR and CR LF are each one Enter", U"a\nb\rc\r\nd", {C('a'), enter, C('b'), enter, C('c'), enter, C('d')}},
      {"two CRs are two Enters", U"\r\r\n", {enter, enter}},
      {"LF CR is two", U"\n\r", {enter, enter}},
      {"Esc, Tab, Backspace, DEL and the other controls are dropped", U"a\x1b[2~\t\b\x7f\x03\x9b" U"b",
       Chars("a[2~b")},
      {"code page 437's letters and glyphs", U"\u00e9\u2591\u2588\u00bd", {C('\x82'), C('\xb0'), C('\xdb'), C('\xab')}},
      {"pictures of control codes are characters, never the keys of their codes",
       U"\u263a\u2665\u266a\u2302", {Key::AltCode(1), Key::AltCode(3), Key::AltCode(13), Key::AltCode(127)}},
      {"characters code page 437 lacks are dropped", U"a\u20ac\U0001F600\u4e2db", Chars("ab")},
      {"curly and low quotes, primes", U"\u2018a\u2019 \u201cb\u201d \u201ac\u201e \u2032\u2033 it\u02bcs",
       Chars("'a' \"b\" 'c\" '\" it's")},
      {"hyphens, dashes and the minus sign", U"a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h\uff0di",
       Chars("a-b-c-d-e-f-g-h-i")},
      {"no-break and fixed-width spaces are blanks", U"a\u00a0b\u2009c\u202fd\u3000e", Chars("a b c d e")},
      {"an empty paste types nothing", U"", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const PastedKeys pasted = TypePaste(r.text);
    EXPECT_EQ(pasted.keys, r.keys);
    // Every text here is far below the limit, so a dropped character that was wrongly counted as
    // cut would show up as a nonzero count.
    EXPECT_EQ(pasted.cut, 0U);
  }
}

TEST(TypePaste, AtMost4096KeysAndTheRestCountedAsCut) {
  struct Row {
    const char* name;
    std::u32string text;
    std::size_t limit;
    std::size_t typed;
    std::size_t cut;
  };
  // The text is sized from kMaxTyped while the rows expect a literal 4096, so changing the
  // constant fails this test.
  const std::u32string full(PasteTyping::kMaxTyped, U'x');
  // The cut is counted in characters of the text, with CR LF as one: "\r\nab" past a full paste
  // gives 1 + 1 + 1 = 3. A limit of 10'000 is lowered to 4096, so 4098 characters leave 2 cut.
  const Row rows[] = {
      {"exactly the limit", full, PasteTyping::kMaxTyped, 4096, 0},
      {"one more is cut", full + U"y", PasteTyping::kMaxTyped, 4096, 1},
      {"a CR LF after the limit is one character cut", full + U"\r\nab", PasteTyping::kMaxTyped, 4096, 3},
      {"dropped characters take no room", U"\x1b\x1b\x1b" + full, PasteTyping::kMaxTyped, 4096, 0},
      {"a smaller limit: the room left", U"abcdef", 4, 4, 2},
      {"no room: everything is cut", U"ab\ncd", 0, 0, 5},
      {"a limit above the most is the most", full + U"yz", 10'000, 4096, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const PastedKeys pasted = TypePaste(r.text, r.limit);
    EXPECT_EQ(pasted.keys.size(), r.typed);
    EXPECT_EQ(pasted.cut, r.cut);
  }
}

TEST(TypePaste, TheCutCountsWhatCameAfterTheLimitWhereverTheCrLfFalls) {
  // A CR as the last key typed: its LF is still the same line end, not cut.
  PasteTyping typing(2);
  EXPECT_EQ(typing.add(U'a'), C('a'));
  EXPECT_EQ(typing.add(U'\r'), Key::Char(code::kEnter));
  // The result is empty both for an LF that completes a CR and for a character past the limit.
  // Only cut() tells them apart: it stays 0 here and becomes 1 after the b below.
  EXPECT_EQ(typing.add(U'\n'), std::nullopt);
  EXPECT_EQ(typing.cut(), 0U);
  EXPECT_EQ(typing.add(U'b'), std::nullopt);
  EXPECT_EQ(typing.typed(), 2U);
  EXPECT_EQ(typing.cut(), 1U);
}

// Through the console: a pasted line is the line the user meant, quotes,
// hearts and all, and nothing in it acts as a key.
TEST(TypePaste, APastedLineReadsAsTyped) {
  HeadlessBackend backend;
  TextConsole console(backend);
  console.SetDisplayMode(12);
  // Both pastes are queued before anything is read, so each ReadLine must stop at its own Enter.
  // If CR LF typed two Enters, the second read would return an empty line.
  for (const Key& key : TypePaste(U"\u201ca,b\u201d\r\n").keys) backend.press(key);
  for (const Key& key : TypePaste(U"x\u2665\u2014y\x1b\x03\n").keys) backend.press(key);
  console.MoveCursor(2, 1);
  EXPECT_EQ(console.ReadLine(""), "a,b") << "typographic quotes quote the item as plain ones do";
  EXPECT_EQ(console.ReadLine(""), "x\x03-y") << "the heart is a character; Esc and Ctrl+C are dropped";
}

}  // namespace
}  // namespace nuvo
