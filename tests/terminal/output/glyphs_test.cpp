/*
 * Checks how a CP437 code becomes something a terminal can show: a UTF-8 string, a single byte, a
 * line-drawing character, or a blank painted in the foreground colour. The tests hand GlyphFor a
 * code, a colour, blink, a depth and a character set, and look at the glyph it returns. The last
 * test passes that glyph on to CellLook to see which background the terminal is told. They share
 * constant tables and no changing state, so their order does not matter.
 */
#include "terminal/output/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"

namespace nuvo {
namespace {

using Charset = GlyphSet::Charset;

// The loops cover just the depths listed here, so a depth added to ColourDepth has to be added
// here too.
constexpr ColourDepth kDepths[] = {ColourDepth::k8, ColourDepth::k16Foreground, ColourDepth::k16,
                                   ColourDepth::k256, ColourDepth::kDirect};

// The alternate character sets of the terminals as their terminfo entries give them.
struct Terminal {
  const char* name;
  // After the charset come the alternate-set characters for the block and then the shade; 0 means
  // the terminal has none.
  GlyphSet set;
};
const Terminal kNonUtf8[] = {
    {"xterm C", {Charset::kAscii, 0, 'a'}},        {"rxvt C", {Charset::kAscii, 0, 'a'}},
    {"linux C", {Charset::kAscii, '0', 'a'}},      {"screen C", {Charset::kAscii, '0', 'a'}},
    {"xterm Latin-1", {Charset::kLatin1, 0, 'a'}}, {"linux Latin-1", {Charset::kLatin1, '0', 'a'}},
    {"no acs C", {Charset::kAscii, 0, 0}},
};

// Solid is tested first, so the text of a solid glyph never reaches the comparison.
std::string Describe(const Glyph& g) {
  if (g.solid) return "solid";
  return (g.acs ? "acs:" : "text:") + g.text;
}

TEST(Glyphs, Utf8ShowsEveryCodeAsItsPictureAndNeverAControlByte) {
  const GlyphSet utf8{Charset::kUtf8, '0', 'a'};
  for (int code = 0; code < 256; ++code) {
    // The full block can come back as a coloured blank instead of its picture, as it does for
    // colour 15 at k16, so it has its own tests.
    if (code == 219) continue;
    const auto c = static_cast<std::uint8_t>(code);
    for (const ColourDepth depth : kDepths) {
      const Glyph g = GlyphFor(c, 15, false, depth, utf8);
      EXPECT_EQ(g.text, Utf8(Cp437ToUnicode(c))) << code;
      EXPECT_FALSE(g.acs || g.solid) << code;
    }
  }
  EXPECT_EQ(GlyphFor(1, 7, false, ColourDepth::k16, utf8).text, "\u263A");
  EXPECT_EQ(GlyphFor(177, 7, false, ColourDepth::k16, utf8).text, "\u2592");
}

// Every glyph the screens use (blank, printable ASCII, shade and block) in
// every colour, at every depth, without UTF-8: ASCII as itself, the shade as
// the terminal's checkerboard, the block a coloured blank, and never '#'.
TEST(Glyphs, ScreensGlyphsWithoutUtf8AtEveryDepth) {
  for (const Terminal& t : kNonUtf8) {
    for (const ColourDepth depth : kDepths) {
      for (int fg = 0; fg < 16; ++fg) {
        const std::string where = std::string(t.name) + " depth " + std::to_string(static_cast<int>(depth)) +
                                  " fg " + std::to_string(fg);
        for (int code = 32; code < 127; ++code) {
          const Glyph g = GlyphFor(static_cast<std::uint8_t>(code), fg, false, depth, t.set);
          ASSERT_EQ(Describe(g), "text:" + std::string(1, static_cast<char>(code))) << where;
        }
        const Glyph shade = GlyphFor(177, fg, false, depth, t.set);
        // Without a shade character the glyph is a plain colon, so the expected string is the
        // prefix "text:" followed by ":".
        EXPECT_EQ(Describe(shade), t.set.acsShade ? "acs:a" : "text::") << where;
        const Glyph block = GlyphFor(219, fg, false, depth, t.set);
        // Backgrounds at this depth have just the eight dark colours, so a blank cannot show
        // foregrounds 8 to 15 exactly and the block character takes over. With acsBlock 0 the
        // block stays solid, even where an 'a' shade is available.
        const bool linuxBright = depth == ColourDepth::k16Foreground && fg >= 8 && t.set.acsBlock != 0;
        EXPECT_EQ(Describe(block), linuxBright ? "acs:0" : "solid") << where;
        // Describe drops the text of a solid block, so it is checked here directly.
        EXPECT_NE(block.text, "#") << where;
      }
    }
  }
}

TEST(Glyphs, BlockWhereAColouredBlankWillNotDo) {
  struct Row {
    const char* name;
    int fg;
    bool blink;
    ColourDepth depth;
    GlyphSet set;
    const char* glyph;
  };
  // A blank draws no foreground, so it has nothing to blink. The blinking rows give the order of
  // fallbacks: the UTF-8 block, the set's own block, its shade, and last the blank.
  const Row rows[] = {
      {"16 colours: bright block is a blank", 15, false, ColourDepth::k16, {Charset::kUtf8, 0, 'a'}, "solid"},
      {"8 colours: bright block, nearest colour blank", 14, false, ColourDepth::k8, {Charset::kUtf8, 0, 'a'},
       "solid"},
      {"Linux console: bright block is its font's block", 14, false, ColourDepth::k16Foreground,
       {Charset::kUtf8, '0', 'a'}, "text:\u2588"},
      {"Linux console: dark block is a blank", 6, false, ColourDepth::k16Foreground, {Charset::kUtf8, '0', 'a'},
       "solid"},
      {"Linux console, C: the line-drawing block", 11, false, ColourDepth::k16Foreground,
       {Charset::kAscii, '0', 'a'}, "acs:0"},
      {"rxvt-unicode names its block 'E'", 11, false, ColourDepth::k16Foreground, {Charset::kAscii, 'E', 'a'},
       "acs:E"},
      {"Linux-like without any block: nearest colour blank", 11, false, ColourDepth::k16Foreground,
       {Charset::kAscii, 0, 0}, "solid"},
      {"blinking, UTF-8", 3, true, ColourDepth::k256, {Charset::kUtf8, 0, 'a'}, "text:\u2588"},
      {"blinking, screen C: its block", 3, true, ColourDepth::k16, {Charset::kAscii, '0', 'a'}, "acs:0"},
      {"blinking, xterm C: its shade", 3, true, ColourDepth::k16, {Charset::kAscii, 0, 'a'}, "acs:a"},
      {"blinking, nothing: a blank", 3, true, ColourDepth::k16, {Charset::kAscii, 0, 0}, "solid"},
  };
  for (const Row& r : rows) EXPECT_EQ(Describe(GlyphFor(219, r.fg, r.blink, r.depth, r.set)), r.glyph) << r.name;
}

// Blink is on so that code 219 also goes through its character fallbacks instead of ending as a
// solid blank at once.
TEST(Glyphs, NonUtf8ShowsOnlyItsOwnBytes) {
  for (const Terminal& t : kNonUtf8) {
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      const Glyph g = GlyphFor(c, 7, true, ColourDepth::k16, t.set);
      // Even a solid glyph must carry one byte of text. The test stops on failure because the next
      // line reads text[0].
      ASSERT_EQ(g.text.size(), 1u) << code;
      // Where char is signed, a byte such as 0xE9 would be negative and miss the comparison with
      // 0xA0.
      const auto b = static_cast<unsigned char>(g.text[0]);
      // Latin-1 bytes equal their Unicode code points, so the two compare directly. Bytes 0x80 to
      // 0x9F are control codes; they fall to the other branch and fail there.
      if (t.set.charset == Charset::kLatin1 && b >= 0xA0) {
        EXPECT_EQ(Cp437ToUnicode(c), b) << code;
      } else {
        EXPECT_TRUE(b >= 0x20 && b < 0x7F) << t.name << " " << code;
      }
      // Code 0x23 is '#' itself, the one code allowed to show it.
      if (code != 0x23) {
        EXPECT_NE(g.text, "#") << t.name << " " << code;
      }
    }
  }
  const GlyphSet latin1{Charset::kLatin1, 0, 'a'};
  const GlyphSet ascii{Charset::kAscii, 0, 0};
  // Code 130 is an e with an acute accent: Latin-1 has it as 0xE9, while ASCII falls back to the
  // bare letter.
  EXPECT_EQ(GlyphFor(130, 7, false, ColourDepth::k8, latin1).text, "\xe9");
  EXPECT_EQ(GlyphFor(130, 7, false, ColourDepth::k8, ascii).text, "e");
  EXPECT_EQ(GlyphFor(196, 7, false, ColourDepth::k8, ascii).text, "-");
  EXPECT_EQ(GlyphFor(179, 7, false, ColourDepth::k8, ascii).text, "|");
  EXPECT_EQ(GlyphFor(0, 7, false, ColourDepth::k8, ascii).text, " ");
}

TEST(Glyphs, SolidBlockTakesItsColourAsTheBackground) {
  struct Row {
    int fg;
    ColourDepth depth;
    int background;  // ANSI index the terminal is told
  };
  // Colour 14 is ANSI 11 at k16. At k8 it loses its brightness and becomes 6, which is ANSI 3.
  // Colour 8 would turn black that way, so it becomes 7 instead.
  const Row rows[] = {{14, ColourDepth::k16, 11}, {14, ColourDepth::k8, 3}, {8, ColourDepth::k8, 7},
                      {1, ColourDepth::k8, 4},   {3, ColourDepth::k16Foreground, 6}};
  const GlyphSet set{Charset::kUtf8, 0, 'a'};
  for (const Row& r : rows) {
    const Glyph g = GlyphFor(219, r.fg, false, r.depth, set);
    ASSERT_TRUE(g.solid);
    EXPECT_FALSE(g.showsForeground());
    // The cell's own background is passed as 0, so the index expected in each row can come only
    // from the foreground.
    const Look look = CellLook(g, r.fg, 0, false, r.depth);
    EXPECT_EQ(look.bg.index, r.background) << r.fg;
  }
  const Glyph letter = GlyphFor('A', 14, false, ColourDepth::k16, set);
  EXPECT_EQ(CellLook(letter, 14, 0, false, ColourDepth::k16).bg.index, 0);
  EXPECT_TRUE(letter.showsForeground());
}

}  // namespace
}  // namespace nuvo
