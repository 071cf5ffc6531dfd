/*
 * Checks the path from a PC colour number to the escape sequence that selects it. MapColour turns
 * a PC colour into what a given depth can express, DepthFor and DepthWithColours choose that
 * depth, and SgrChange writes the sequence leading from the look a terminal holds to the one
 * wanted. SgrChange also updates the held look it is given, so each check starts from a fresh
 * copy. SgrChangeSize must predict the length of that sequence without writing it.
 */
#include "terminal/output/palette.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace nuvo {
namespace {

// The last argument of MapColour tells foreground from background, which matters at the depths
// without bright backgrounds: at k8, colour 14 is ANSI 3 with bold as a foreground but plain ANSI
// 3 as a background.
Look CellLook(int fg, int bg, bool blink, ColourDepth depth) {
  return Look{MapColour(fg, depth, true), MapColour(bg, depth, false), blink};
}

// The two orders differ by exchanging bits 0 and 2 while the brightness bit 8 stays, so 1 becomes
// 4 and 12 becomes 9. Applying the swap twice must give back the same colour.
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
    // Index in the 256-colour table. For 0xAA5500 the nearest levels are 175, 95 and 0, at
    // positions 3, 1 and 0, giving 16 + 36*3 + 6*1 + 0 = 130. For 0xAAAAAA the grey 168 is nearer
    // than the cube's 175, giving 232 + 16 = 248.
    int cube;
  };
  // VGA values and their nearest 256-colour entries (cube levels 0 95 135 175 215 255, greys 8+10k).
  const Row rows[] = {{0, 0x000000, 16},  {1, 0x0000AA, 19},  {2, 0x00AA00, 34},  {3, 0x00AAAA, 37},
                      {4, 0xAA0000, 124}, {5, 0xAA00AA, 127}, {6, 0xAA5500, 130}, {7, 0xAAAAAA, 248},
                      {8, 0x555555, 240}, {9, 0x5555FF, 63},  {10, 0x55FF55, 83}, {11, 0x55FFFF, 87},
                      {12, 0xFF5555, 203}, {13, 0xFF55FF, 207}, {14, 0xFFFF55, 227}, {15, 0xFFFFFF, 231}};
  for (const Row& r : rows) {
    // With direct colour the RGB value is filled in and the index stays 0; the other depths do the
    // reverse.
    EXPECT_EQ(MapColour(r.pc, ColourDepth::kDirect, true), (TermColour{true, 0, r.rgb, false})) << r.pc;
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k256, true), (TermColour{false, r.cube, 0, false})) << r.pc;
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k16, true), (TermColour{false, PcToAnsi(r.pc), 0, false})) << r.pc;
    // Eight colours have no bright half, so the last field asks for bold instead: 14 becomes 14 &
    // 7 = 6, ANSI 3, with bold set.
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k8, true), (TermColour{false, PcToAnsi(r.pc & 7), 0, r.pc >= 8}))
        << r.pc;
    EXPECT_EQ(MapColour(r.pc, ColourDepth::k16Foreground, true), (TermColour{false, PcToAnsi(r.pc), 0, false}))
        << r.pc;
    for (const ColourDepth dark : {ColourDepth::k8, ColourDepth::k16Foreground}) {
      // No bright background: the dark colour of the same hue, dark grey as light grey.
      const int want = r.pc == 8 ? 7 : r.pc & 7;
      EXPECT_EQ(MapColour(r.pc, dark, false), (TermColour{false, PcToAnsi(want), 0, false})) << r.pc;
      EXPECT_EQ(ShowsAsBackground(r.pc, dark), r.pc < 8) << r.pc;
    }
    EXPECT_TRUE(ShowsAsBackground(r.pc, ColourDepth::k16));
  }
}

// The name matters as well as the count: with 8 colours, "xterm" and "screen" are given 16,
// "linux" gets bright foregrounds only, and "screen.xterm" stays at 8. A count between 16 and 256,
// such as 88, is used as 16. Either RGB flag leads to direct colour, even when the entry lists 8
// colours.
TEST(Palette, DepthFromTheTerminalsDescription) {
  struct Row {
    const char* term;
    int colours;
    bool rgb;
    bool envRgb;
    ColourDepth depth;
  };
  const Row rows[] = {
      {"xterm", 8, false, false, ColourDepth::k16},        {"xterm-color", 8, false, false, ColourDepth::k16},
      {"rxvt", 8, false, false, ColourDepth::k16},         {"screen", 8, false, false, ColourDepth::k16},
      {"screen.xterm", 8, false, false, ColourDepth::k8},  {"tmux", 8, false, false, ColourDepth::k16},
      {"linux", 8, false, false, ColourDepth::k16Foreground},
      {"vt220-color", 8, false, false, ColourDepth::k8},  {"ansi", 8, false, false, ColourDepth::k8},
      {"rxvt-unicode", 88, false, false, ColourDepth::k16}, {"xterm-16color", 16, false, false, ColourDepth::k16},
      {"xterm-256color", 256, false, false, ColourDepth::k256},
      {"xterm-256color", 256, false, true, ColourDepth::kDirect},
      {"xterm", 8, false, true, ColourDepth::kDirect},     {"xterm-direct", 0x1000000, true, false, ColourDepth::kDirect},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DepthFor(r.term, r.colours, r.rgb, r.envRgb), r.depth) << r.term << " " << r.colours;
  }
}

TEST(Palette, TheTerminalsOwnColourCountOnlyRaisesTheDepth) {
  struct Row {
    ColourDepth known;
    int colours;
    ColourDepth depth;
  };
  // A count of 0 or one below the known depth changes nothing, and 88 is not enough to leave k16
  // because the next step needs 256.
  const Row rows[] = {
      {ColourDepth::k16, 256, ColourDepth::k256},         {ColourDepth::k16, 88, ColourDepth::k16},
      {ColourDepth::k16, 8, ColourDepth::k16},            {ColourDepth::k8, 16, ColourDepth::k16},
      {ColourDepth::k8, 8, ColourDepth::k8},              {ColourDepth::k16Foreground, 8, ColourDepth::k16Foreground},
      {ColourDepth::k16Foreground, 256, ColourDepth::k256}, {ColourDepth::k256, 16, ColourDepth::k256},
      {ColourDepth::kDirect, 256, ColourDepth::kDirect},  {ColourDepth::k8, 0, ColourDepth::k8},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DepthWithColours(r.known, r.colours), r.depth) << static_cast<int>(r.known) << " " << r.colours;
  }
}

TEST(Palette, SgrChangeSendsOnlyWhatDiffers) {
  const Look grey = CellLook(7, 0, false, ColourDepth::k16);
  struct Row {
    const char* name;
    // Empty means the terminal's state is unknown, so the sequence must begin with a reset and set
    // everything.
    std::optional<Look> held;
    Look wanted;
    // False for a blank cell, whose foreground cannot be seen and so need not be sent.
    bool foregroundShows;
    const char* sgr;
  };
  // Colour 14 is ANSI 11 at k16, a bright one, hence 90 + 3 = 93. In the row where a reset is
  // shorter, switching off piece by piece would be "22;25;40", 8 characters, against 7 for
  // "0;33;40". With only bold to drop, "22;32" beats "0;32;40".
  const Row rows[] = {
      {"unknown: from a reset", std::nullopt, grey, true, "\x1b[0;37;40m"},
      {"same look: nothing", grey, grey, true, ""},
      {"foreground only", grey, CellLook(14, 0, false, ColourDepth::k16), true, "\x1b[93m"},
      {"background only", grey, CellLook(7, 3, false, ColourDepth::k16), true, "\x1b[46m"},
      {"a blank keeps the foreground", grey, CellLook(3, 3, false, ColourDepth::k16), false, "\x1b[46m"},
      {"a blank on the same background: nothing", grey, CellLook(2, 0, false, ColourDepth::k16), false, ""},
      {"blink on", grey, CellLook(7, 0, true, ColourDepth::k16), true, "\x1b[5m"},
      {"blink off alone", CellLook(7, 0, true, ColourDepth::k16), grey, true, "\x1b[25m"},
      {"bold off alone", CellLook(14, 0, false, ColourDepth::k8), CellLook(6, 0, false, ColourDepth::k8), true,
       "\x1b[22m"},
      {"bold and blink off with the background: a reset is shorter", CellLook(14, 1, true, ColourDepth::k8),
       CellLook(6, 0, false, ColourDepth::k8), true, "\x1b[0;33;40m"},
      {"bold off and a new colour", CellLook(14, 0, false, ColourDepth::k8), CellLook(2, 0, false, ColourDepth::k8),
       true, "\x1b[22;32m"},
      {"256 colours", CellLook(7, 0, false, ColourDepth::k256), CellLook(8, 8, false, ColourDepth::k256), true,
       "\x1b[38;5;240;48;5;240m"},
  };
  for (const Row& r : rows) {
    // SgrChange writes to its first argument, and the row is const, so it works on a copy.
    std::optional<Look> held = r.held;
    EXPECT_EQ(SgrChangeSize(r.held, r.wanted, r.foregroundShows), std::string_view(r.sgr).size()) << r.name;
    EXPECT_EQ(SgrChange(held, r.wanted, r.foregroundShows), r.sgr) << r.name;
    // An unknown state must be known after the change. The test stops here on failure because held
    // is dereferenced next.
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->bg, r.wanted.bg) << r.name;
    // When the foreground does not show, its change may go unsent, so the held foreground need not
    // match the wanted one.
    if (r.foregroundShows) {
      EXPECT_EQ(held->fg, r.wanted.fg) << r.name;
    }
  }
}

// The size counted without writing is the size written, from every look to
// every other at every depth, with the foreground shown or not.
TEST(Palette, SgrChangeSizeIsTheSizeOfTheChange) {
  const ColourDepth depths[] = {ColourDepth::k8, ColourDepth::k16Foreground, ColourDepth::k16, ColourDepth::k256,
                                ColourDepth::kDirect};
  for (const ColourDepth depth : depths) {
    std::vector<Look> looks;
    // Steps of 3 and 5 give 6 foregrounds and 4 backgrounds, dark and bright, which with blink on
    // or off makes 48 looks for each depth.
    for (int fg = 0; fg < 16; fg += 3) {
      for (int bg = 0; bg < 16; bg += 5) {
        for (const bool blink : {false, true}) looks.push_back(CellLook(fg, bg, blink, depth));
      }
    }
    for (const Look& to : looks) {
      for (const bool foregroundShows : {true, false}) {
        // Declared inside the loop so that it is empty again for each call, since SgrChange fills
        // it in.
        std::optional<Look> unknown;
        EXPECT_EQ(SgrChangeSize(std::nullopt, to, foregroundShows), SgrChange(unknown, to, foregroundShows).size());
        // The pairs include each look with itself, where both sizes must be 0.
        for (const Look& from : looks) {
          std::optional<Look> held = from;
          ASSERT_EQ(SgrChangeSize(from, to, foregroundShows), SgrChange(held, to, foregroundShows).size())
              << static_cast<int>(depth) << " " << foregroundShows;
        }
      }
    }
  }
}

}  // namespace
}  // namespace nuvo
