/*
 * Checks how PC colours become terminal colours and then escape sequences. MapColour turns one
 * colour number into what a given colour depth can show, CellSgr writes the full sequence for a
 * cell, and SgrChange writes only the difference from the look the terminal already holds.
 */
#include "console/terminal/palette.h"

#include <gtest/gtest.h>

namespace nuvo {
namespace {

TEST(Palette, PcOrderSwapsRedAndBlue) {
  // Bits 0 and 2 trade places while bits 1 and 3 stay, so 14 (1110) becomes 11 (1011). Doing it
  // twice gives the number back.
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
  // Colour 6 is 170, 85, 0; the nearest cube levels are 175, 95, 0, numbers 3, 1, 0, so the index
  // is 16 + 3 * 36 + 1 * 6 = 130. Colour 7 is closer to the grey 168 than to the cube's 175, hence
  // 248. With eight colours, brightness can only be shown as bold: 14 becomes ANSI 3 with bold.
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
  // With 16 colours, 14 maps to ANSI 11, sent as 90 + 3 = 93, and background 3 maps to 6, sent as
  // 46. Black is sent as 40 and not left to the terminal's default.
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

TEST(Palette, SgrChangeSendsOnlyWhatDiffers) {
  const Look grey = CellLook(7, 0, false, ColourDepth::k16);
  struct Row {
    const char* name;
    std::optional<Look> held;
    Look wanted;
    // False for a blank, whose foreground can't be seen and so need not be sent.
    bool foregroundShows;
    const char* sgr;
  };
  // Blink and bold are turned off here through a reset, which also loses the colours, so both
  // colours are sent again.
  const Row rows[] = {
      {"unknown: from a reset", std::nullopt, grey, true, "\x1b[0;37;40m"},
      {"same look: nothing", grey, grey, true, ""},
      {"foreground only", grey, CellLook(14, 0, false, ColourDepth::k16), true, "\x1b[93m"},
      {"background only", grey, CellLook(7, 3, false, ColourDepth::k16), true, "\x1b[46m"},
      {"a blank keeps the foreground", grey, CellLook(3, 3, false, ColourDepth::k16), false, "\x1b[46m"},
      {"a blank on the same background: nothing", grey, CellLook(2, 0, false, ColourDepth::k16), false, ""},
      {"blink on", grey, CellLook(7, 0, true, ColourDepth::k16), true, "\x1b[5m"},
      {"blink off needs a reset", CellLook(7, 0, true, ColourDepth::k16), grey, true, "\x1b[0;37;40m"},
      {"bold off needs a reset", CellLook(14, 0, false, ColourDepth::k8), CellLook(6, 0, false, ColourDepth::k8),
       true, "\x1b[0;33;40m"},
      {"256 colours", CellLook(7, 0, false, ColourDepth::k256), CellLook(8, 8, false, ColourDepth::k256), true,
       "\x1b[38;5;240;48;5;240m"},
  };
  for (const Row& r : rows) {
    // SgrChange updates the held look, so each row works on its own copy.
    std::optional<Look> held = r.held;
    EXPECT_EQ(SgrChange(held, r.wanted, r.foregroundShows), r.sgr) << r.name;
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->bg, r.wanted.bg) << r.name;
    // A skipped foreground was never sent, so the held one may rightly differ from the wanted one;
    // the background must match in every case.
    if (r.foregroundShows) {
      EXPECT_EQ(held->fg, r.wanted.fg) << r.name;
    }
  }
}

}  // namespace
}  // namespace nuvo
