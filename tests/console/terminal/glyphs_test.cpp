#include "console/terminal/glyphs.h"

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace nuvo {
namespace {

TEST(Glyphs, Utf8ShowsEveryCodeAsItsPictureAndNeverAControlByte) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const Glyph g = GlyphFor(c, true, 'a', true);
    // The full block comes back as a solid blank here, so its text is not compared; the next test
    // covers it.
    if (code == 219) continue;
    EXPECT_EQ(g.text, Utf8(Cp437ToUnicode(c))) << code;
    EXPECT_FALSE(g.acs);
    for (const char b : g.text) {
      const auto u = static_cast<unsigned char>(b);
      EXPECT_FALSE(u < 0x20 || u == 0x7F) << "raw control byte for code " << code;
    }
  }
  EXPECT_EQ(GlyphFor(1, true, 0, true).text, "\u263A");
  EXPECT_EQ(GlyphFor(177, true, 0, true).text, "\u2592");
}

// The last argument says whether a coloured blank can stand for the block. When it is false, as
// for a blinking cell, a real character is needed: U+2588 with UTF-8, # without.
TEST(Glyphs, FullBlockIsAColouredBlankUnlessThatCannotShow) {
  EXPECT_TRUE(GlyphFor(219, true, 0, true).solid);
  EXPECT_TRUE(GlyphFor(219, false, 0, true).solid);
  const Glyph blinking = GlyphFor(219, true, 0, false);
  EXPECT_FALSE(blinking.solid);
  EXPECT_EQ(blinking.text, "\u2588");
  EXPECT_EQ(GlyphFor(219, false, 0, false).text, "#");
}

TEST(Glyphs, WithoutUtf8OnlyAsciiOrTheCheckerboardIsSent) {
  const Glyph shade = GlyphFor(177, false, 'a', true);
  EXPECT_TRUE(shade.acs);
  EXPECT_EQ(shade.text, "a");
  // A zero in the third argument means there is no line-drawing letter, so the shade falls back to
  // a colon.
  const Glyph noAcs = GlyphFor(177, false, 0, true);
  EXPECT_FALSE(noAcs.acs);
  EXPECT_EQ(noAcs.text, ":");
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const Glyph g = GlyphFor(c, false, 0, false);
    // One byte per code keeps each cell one column wide; the loop stops here on a failure, before
    // g.text[0] is read.
    ASSERT_EQ(g.text.size(), 1u) << code;
    const auto b = static_cast<unsigned char>(g.text[0]);
    EXPECT_TRUE(b >= 0x20 && b < 0x7F) << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(b, code);
    }
  }
  EXPECT_EQ(GlyphFor(130, false, 0, true).text, "e");
  EXPECT_EQ(GlyphFor(196, false, 0, true).text, "-");
  EXPECT_EQ(GlyphFor(179, false, 0, true).text, "|");
  EXPECT_EQ(GlyphFor(0, false, 0, true).text, " ");
}

}  // namespace
}  // namespace nuvo
