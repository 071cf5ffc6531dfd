/*
 * Checks how the colour depth is settled by asking the terminal: whether a name and a known depth
 * make it worth asking, which bytes are sent, and what a reply does to the depth. Each step is
 * called alone with made-up values, so no terminal is needed.
 */
#include "terminal/session/colour_query.h"

#include <gtest/gtest.h>

namespace nuvo {
namespace {

TEST(ColourQuery, AskedOnlyWhereTheAnswerCanRaiseTheDepth) {
  EXPECT_TRUE(ShouldQueryColours("xterm", ColourDepth::k16));
  EXPECT_TRUE(ShouldQueryColours("screen", ColourDepth::k16));
  EXPECT_TRUE(ShouldQueryColours("rxvt-unicode", ColourDepth::k16));
  EXPECT_TRUE(ShouldQueryColours("vt220-color", ColourDepth::k8));
  // The name alone can refuse: linux-16color has the same k16 as xterm and is still not asked.
  EXPECT_FALSE(ShouldQueryColours("linux", ColourDepth::k16Foreground));
  EXPECT_FALSE(ShouldQueryColours("linux-16color", ColourDepth::k16));
  EXPECT_FALSE(ShouldQueryColours("xterm-256color", ColourDepth::k256));
  EXPECT_FALSE(ShouldQueryColours("xterm-direct", ColourDepth::kDirect));
}

TEST(ColourQuery, TheDeviceAttributesRequestComesLast) {
  const std::string q = ColourQueries();
  const std::size_t da = q.rfind("\x1b[c");
  ASSERT_NE(da, std::string::npos);
  // The request is three bytes, ESC [ c, so ending at da + 3 means nothing follows it.
  EXPECT_EQ(da + 3, q.size());
  EXPECT_NE(q.find("\x1bP+q436f\x1b\\"), std::string::npos);
  EXPECT_NE(q.find("\x1b]4;255;?\x1b\\"), std::string::npos);
}

TEST(ColourQuery, AnswersRaiseTheDepthAndNeverLowerIt) {
  using Kind = TerminalReply::Kind;
  struct Row {
    ColourDepth known;
    TerminalReply reply;
    ColourDepth depth;
  };
  // An entry number proves a palette one larger: 255 gives 256 colours, 15 gives 16, and 7 adds
  // nothing to 8.
  const Row rows[] = {
      {ColourDepth::k16, {Kind::kColours, 256}, ColourDepth::k256},
      {ColourDepth::k16, {Kind::kColours, 8}, ColourDepth::k16},
      {ColourDepth::k8, {Kind::kColours, 16}, ColourDepth::k16},
      {ColourDepth::k16, {Kind::kPaletteEntry, 255}, ColourDepth::k256},
      {ColourDepth::k8, {Kind::kPaletteEntry, 15}, ColourDepth::k16},
      {ColourDepth::k8, {Kind::kPaletteEntry, 7}, ColourDepth::k8},
      {ColourDepth::k16, {Kind::kDeviceAttributes, 0}, ColourDepth::k16},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DepthAfterReply(r.known, r.reply), r.depth) << static_cast<int>(r.reply.kind) << " " << r.reply.value;
  }
}

}  // namespace
}  // namespace nuvo
