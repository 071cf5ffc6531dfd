/*
 * Turns a screen of character cells into a picture with one byte per pixel, each a colour number
 * from 0 to 15 rather than RGB. DrawPicture sizes the buffer and walks the cells, and DrawCell
 * paints each one straight into it, stepping by the picture's width from line to line. The palette
 * holds the RGB bytes for those numbers and is not consulted while drawing.
 */
#include "vga/vga_picture.h"

#include "console/colours.h"

namespace nuvo {

const std::array<std::array<std::uint8_t, 3>, 16> kVgaPalette = [] {
  std::array<std::array<std::uint8_t, 3>, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint32_t rgb = kVgaRgb[i];
    // The casts keep the low byte of each shift: 0xAA5500 becomes AA, 55, 00.
    palette[i] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb)};
  }
  return palette;
}();

namespace {

// Rows of the cell the cursor covers, [top, bottom). Mode 12 inverts the
// whole cell (the lower half in insert mode); the text mode shows the card's
// underline on scan lines 13 and 14 (from 8 in insert mode).
struct CursorRows {
  int top;
  int bottom;
};

CursorRows CursorShape(const ScreenState& state) {
  if (state.mode == DisplayMode::kMode12) return {state.insertMode ? kCellHeight / 2 : 0, kCellHeight};
  return {state.insertMode ? kCellHeight / 2 : kCellHeight - 3, kCellHeight - 1};
}

constexpr bool RepeatsEighthColumn(std::uint8_t ch) { return ch >= 192 && ch <= 223; }

}  // namespace

void DrawCell(const ScreenState& state, int row, int col, const VgaFont& font, CellLook look, std::uint8_t* out,
              int stride) {
  const Cell& cell = state.at(row, col);
  const bool mode12 = state.mode == DisplayMode::kMode12;
  const int width = CellWidth(state.mode);
  const auto fg = static_cast<std::uint8_t>(cell.fg & 0x0F);
  const auto bg = static_cast<std::uint8_t>(mode12 ? 0 : cell.bg & 0x07);
  // Blinking hides only the glyph; the background and a cursor on the cell are still drawn.
  const bool hideGlyph = look.blinkOff && !mode12 && cell.blink;
  const CursorRows cursor = CursorShape(state);
  for (int y = 0; y < kCellHeight; ++y) {
    unsigned bits = hideGlyph ? 0U : font[cell.ch][static_cast<std::size_t>(y)];
    bits <<= 1;  // the ninth column, bit 0
    // After the shift the eighth column is bit 1, so a row of 0xFF becomes 0x1FE and then 0x1FF,
    // joining line-drawing characters across cells.
    if (!mode12 && RepeatsEighthColumn(cell.ch) && (bits & 2U) != 0) bits |= 1U;
    const bool cursorLine = look.cursor && y >= cursor.top && y < cursor.bottom;
    std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint8_t pixel = (bits & (0x100U >> x)) != 0 ? fg : bg;
      // In mode 12 background 0 turns into state.colour and a pixel of that colour into 0; in text
      // mode the line is solid foreground.
      if (cursorLine) pixel = mode12 ? static_cast<std::uint8_t>((pixel ^ state.colour) & 0x0F) : fg;
      line[x] = pixel;
    }
  }
}

VgaPicture DrawPicture(const ScreenState& state, const VgaFont& font) {
  VgaPicture picture;
  picture.width = PictureWidth(state.mode);
  picture.height = state.rows * kCellHeight;
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
  const int width = CellWidth(state.mode);
  for (int row = 1; row <= state.rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      CellLook look;
      look.cursor = state.cursorVisible && row == state.cursorRow && col == state.shownCursorCol();
      // Rows and columns count from 1: row 2, column 3 with 9-pixel cells and width 720 starts at
      // 16 * 720 + 18 = 11538.
      const std::size_t at = static_cast<std::size_t>((row - 1) * kCellHeight) * static_cast<std::size_t>(picture.width) +
                             static_cast<std::size_t>((col - 1) * width);
      DrawCell(state, row, col, font, look, &picture.pixels[at], picture.width);
    }
  }
  return picture;
}

}  // namespace nuvo
