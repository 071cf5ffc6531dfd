// The console's picture drawn as a VGA card drew it, one palette index a
// pixel. Mode 12 is 640 x 480 in 8 x 16 cells, each glyph in its colour on
// black. The start-up text mode is 720 x 400 in 9 x 16 cells with a
// background colour: the ninth column repeats the eighth for the line-drawing
// codes 192..223 and is background otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen_state.h"
#include "vga/vga_font.h"

namespace nuvo {

constexpr int kCellHeight = 16;

// The VGA's 16 colours as its default palette set them, red, green, blue.
extern const std::array<std::array<std::uint8_t, 3>, 16> kVgaPalette;

constexpr int CellWidth(DisplayMode mode) { return mode == DisplayMode::kMode12 ? 8 : 9; }
constexpr int PictureWidth(DisplayMode mode) { return kColumns * CellWidth(mode); }
constexpr int PictureHeight(DisplayMode mode) {
  return (mode == DisplayMode::kMode12 ? kMode12Rows : kStartUpRows) * kCellHeight;
}

// What one cell shows besides its glyph.
struct CellLook {
  bool cursor = false;   // the cursor is drawn over it (in its shape for the mode)
  bool blinkOff = false;  // a blinking cell in the half of the blink where its glyph is hidden
};

// Draws one cell (row and column from 1) into `out`, whose rows are `stride`
// pixels apart, starting at the cell's top left pixel.
void DrawCell(const ScreenState& state, int row, int col, const VgaFont& font, CellLook look, std::uint8_t* out,
              int stride);

// The whole picture, with the cursor where the console shows it.
struct VgaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // one palette index a pixel, row by row
};
VgaPicture DrawPicture(const ScreenState& state, const VgaFont& font);

}  // namespace nuvo
