#include "console/terminal/palette.h"

#include <gtest/gtest.h>

namespace nuvo {
namespace {

TEST(Palette, PcOrderSwapsRedAndBlue) {
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(PcToAnsi(pc), ansi[pc]) << pc;
    EXPECT_EQ(PcToAnsi(PcToAnsi(pc)), pc) << pc;
  }
}

TEST(Palette, EachDepthMapsEveryColour) {
  struct Row {
    int pc;
    std::uint32_t rgb;
    int cube;
  };
  // VGA values and their nearest 256-colour entries (cube levels 0 95 135 175 215 255, greys 8+10k).
  const Row rows[] = {{0, 0x000000, 16},  {1, 0x0000AA, 19},  {2, 0x00AA00, 34},  {3, 0x00AAAA, 37},
                      {4, 0xAA0000, 124}, {5, 0xAA00AA, 127}, {6, 0xAA5500, 130}, {7, 0xAAAAAA, 248},
                      {8, 0x555555, 240}, {9, 0x5555FF, 63},  {10, 0x55FF55, 83}, {11, 0x55FFFF, 87},
                      {12, 0xFF5555, 203}, {13, 0xFF55FF, 207}, {14, 0xFFFF55, 227}, {15, 0xFFFFFF, 231}};
  for (const Row& r : rows) {
    EXPECT_EQ(MapColour(r.pc, ColourDepth::kDirect, true), (TermColour{true, 0, r.rgb, false})) << r.pc;
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k256, true), (TermColour{false, r.cube, 0, false})) << r.pc;
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k16, true), (TermColour{false, PcToAnsi(r.pc), 0, false})) << r.pc;
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k8, true), (TermColour{false, PcToAnsi(r.pc & 7), 0, r.pc >= 8}))
        << r.pc;
    EXPECT_FALSE(MapColour(r.pc, ColourDepth::k8, false).bold) << "a background is never bold";
  }
}

TEST(Palette, CellSgrStartsFromAResetAndSetsAnExplicitBackground) {
  struct Row {
    int fg, bg;
    bool blink;
    ColourDepth depth;
    const char* sgr;
  };
  const Row rows[] = {
      {14, 3, false, ColourDepth::k16, "\x1b[0;93;46m"},
      {1, 0, false, ColourDepth::k16, "\x1b[0;34;40m"},
      {14, 3, false, ColourDepth::k8, "\x1b[0;1;33;46m"},
      {6, 0, false, ColourDepth::k8, "\x1b[0;33;40m"},
      {14, 3, false, ColourDepth::k256, "\x1b[0;38;5;227;48;5;37m"},
      {14, 3, true, ColourDepth::kDirect, "\x1b[0;5;38;2;255;255;85;48;2;0;170;170m"},
      {7, 0, true, ColourDepth::k16, "\x1b[0;5;37;40m"},
  };
  for (const Row& r : rows) EXPECT_EQ(CellSgr(r.fg, r.bg, r.blink, r.depth), r.sgr) << r.fg << "/" << r.bg;
}

}  // namespace
}  // namespace nuvo
