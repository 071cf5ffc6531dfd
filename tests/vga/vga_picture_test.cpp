// The picture as the VGA card drew it: cell sizes of the two modes, the
// ninth column of the text mode, the cursor's shapes and the blink.
#include "vga/vga_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvo {
namespace {

// A font whose every glyph has its leftmost and rightmost columns lit on row
// 0 and all eight on row 15, so that the ninth column shows what it repeats.
VgaFont TestFont() {
  VgaFont font{};
  for (VgaGlyph& glyph : font) {
    glyph[0] = 0x81;
    glyph[15] = 0xFF;
  }
  font[' '] = VgaGlyph{};
  return font;
}

// One pixel row of the cell at row 1, column 1, as digits of palette indices.
std::string PixelRow(const VgaPicture& p, int y, int width) {
  std::string out;
  for (int x = 0; x < width; ++x) {
    out += "0123456789ABCDEF"[p.pixels[static_cast<std::size_t>(y * p.width + x)]];
  }
  return out;
}

ScreenState StartUp() {
  ScreenState s;
  s.mode = DisplayMode::kStartUp;
  s.rows = kStartUpRows;
  return s;
}

ScreenState Mode12() {
  ScreenState s;
  s.mode = DisplayMode::kMode12;
  s.rows = kMode12Rows;
  return s;
}

TEST(VgaPicture, SizesOfTheTwoModes) {
  const VgaFont font = TestFont();
  const VgaPicture text = DrawPicture(StartUp(), font);
  EXPECT_EQ(text.width, 720);
  EXPECT_EQ(text.height, 400);
  const VgaPicture graphics = DrawPicture(Mode12(), font);
  EXPECT_EQ(graphics.width, 640);
  EXPECT_EQ(graphics.height, 480);
}

TEST(VgaPicture, TheNinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
  struct Case {
    std::uint8_t ch;
    const char* top;  // pixel row 0 of the cell, fg 14 on bg 1
  };
  for (const Case& c : {Case{191, "E111111E1"}, Case{192, "E111111EE"}, Case{219, "E111111EE"},
                        Case{223, "E111111EE"}, Case{224, "E111111E1"}, Case{'A', "E111111E1"}}) {
    ScreenState s = StartUp();
    s.at(1, 1) = Cell{c.ch, 14, 1, false};
    EXPECT_EQ(PixelRow(DrawPicture(s, TestFont()), 0, 9), c.top) << int{c.ch};
  }
  // Mode 12 has no ninth column and no background.
  ScreenState s = Mode12();
  s.at(1, 1) = Cell{219, 14, 0, false};
  s.at(1, 2) = Cell{' ', 14, 0, false};
  EXPECT_EQ(PixelRow(DrawPicture(s, TestFont()), 0, 9), "E000000E0");
}

TEST(VgaPicture, CursorShapes) {
  struct Case {
    DisplayMode mode;
    bool insert;
    int firstRow;  // the cursor covers this pixel row of the cell and those below...
    int lastRow;   // ...to this one
  };
  for (const Case& c : {Case{DisplayMode::kMode12, false, 0, 15}, Case{DisplayMode::kMode12, true, 8, 15},
                        Case{DisplayMode::kStartUp, false, 13, 14}, Case{DisplayMode::kStartUp, true, 8, 14}}) {
    ScreenState s = c.mode == DisplayMode::kMode12 ? Mode12() : StartUp();
    s.colour = 11;
    s.at(1, 1) = Cell{' ', 11, 0, false};
    s.cursorVisible = true;
    s.insertMode = c.insert;
    const VgaPicture p = DrawPicture(s, TestFont());
    const int width = CellWidth(c.mode);
    for (int y = 0; y < kCellHeight; ++y) {
      const bool covered = y >= c.firstRow && y <= c.lastRow;
      EXPECT_EQ(PixelRow(p, y, width), std::string(static_cast<std::size_t>(width), covered ? 'B' : '0'))
          << "row " << y << (c.insert ? " insert" : "");
    }
  }
}

TEST(VgaPicture, Mode12CursorInvertsTheCellInTheColourInEffect) {
  ScreenState s = Mode12();
  s.colour = 15;
  s.at(1, 1) = Cell{'A', 9, 0, false};  // lit pixels 9, the rest 0
  s.cursorVisible = true;
  const VgaPicture p = DrawPicture(s, TestFont());
  EXPECT_EQ(PixelRow(p, 0, 8), "6FFFFFF6");  // 9 ^ 15 = 6, 0 ^ 15 = 15
  // The pending wrap shows the cursor on column 80.
  s.at(1, 1) = Cell{};
  s.cursorCol = 81;
  const VgaPicture wrapped = DrawPicture(s, TestFont());
  EXPECT_EQ(wrapped.pixels[static_cast<std::size_t>(79 * 8)], 15);
}

TEST(VgaPicture, BlinkingCellsHideTheirGlyphInTheOffHalf) {
  ScreenState s = StartUp();
  s.at(1, 1) = Cell{'A', 14, 4, true};
  std::array<std::uint8_t, 9 * kCellHeight> cell{};
  DrawCell(s, 1, 1, TestFont(), CellLook{false, false}, cell.data(), 9);
  EXPECT_EQ(cell[0], 14);
  DrawCell(s, 1, 1, TestFont(), CellLook{false, true}, cell.data(), 9);
  for (std::uint8_t pixel : cell) EXPECT_EQ(pixel, 4);
  // A cell that does not blink keeps its glyph.
  s.at(1, 1).blink = false;
  DrawCell(s, 1, 1, TestFont(), CellLook{false, true}, cell.data(), 9);
  EXPECT_EQ(cell[0], 14);
}

}  // namespace
}  // namespace nuvo
