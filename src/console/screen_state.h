// The console's picture: display mode, grid of cells, cursor and colour in
// effect. This is what a back end is handed to show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/colours.h"

namespace nuvo {

enum class DisplayMode { kStartUp, kMode12 };

constexpr int kColumns = 80;
constexpr int kStartUpRows = 25;
constexpr int kMode12Rows = 30;

struct Cell {
  std::uint8_t ch = 32;         // code page 437 code
  std::uint8_t fg = kLightGrey;  // 0..15
  std::uint8_t bg = kBlack;      // 0..7, start-up mode only; always 0 in mode 12
  bool blink = false;           // start-up mode only
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenState {
  DisplayMode mode = DisplayMode::kStartUp;
  int rows = kStartUpRows;
  std::array<Cell, std::size_t{kColumns} * kMode12Rows> cells{};
  int cursorRow = 1;           // 1..rows
  int cursorCol = 1;           // 1..81; 81 is the pending wrap
  bool cursorVisible = false;  // only while ReadLine waits for a key
  bool insertMode = false;     // the line editor's mode, for the cursor shape
  int colour = kLightGrey;     // colour in effect

  friend bool operator==(const ScreenState&, const ScreenState&) = default;

  // The cell at a row and column, both from 1.
  const Cell& at(int row, int col) const { return cells[(row - 1) * kColumns + (col - 1)]; }
  Cell& at(int row, int col) { return cells[(row - 1) * kColumns + (col - 1)]; }
  // The column the cursor is shown on (the pending wrap shows on column 80).
  int shownCursorCol() const { return cursorCol > kColumns ? kColumns : cursorCol; }
};

}  // namespace nuvo
