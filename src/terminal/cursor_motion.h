// How the terminal's cursor is taken from one cell to another in the fewest
// bytes, with the moves its entry has: what each way costs, and its bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "terminal/palette.h"
#include "terminal/terminfo.h"

namespace nuvo {

// Where the cursor is and what the terminal holds while cells are written.
struct Pen {
  int row = 0;  // 0: not known
  int col = 0;
  bool pendingWrap = false;  // written into the last column, waiting to wrap
  std::optional<Look> held;
};

// ESC [ n <final>, with n left out where it is the default of 1.
void Csi(std::string& out, int n, char final);
std::string CsiOf(int n, char final);
// The decimal digits of n (n >= 1).
inline std::size_t Digits(int n) {
  if (n < 10) return 1;
  if (n < 100) return 2;
  std::size_t d = 3;
  for (n /= 1000; n > 0; n /= 10) ++d;
  return d;
}

// The pen after k cells written from column c of a terminal `cols` wide.
void Advance(Pen& pen, int c, int k, int cols);

// The cheapest bytes that take the cursor from `pen` to row, col (terminal
// rows and columns from 1), appended; and their number alone.
void AppendMotion(std::string& out, const Pen& pen, int row, int col, const TerminalCapabilities& caps);
std::string Motion(const Pen& pen, int row, int col, const TerminalCapabilities& caps);
std::size_t MotionSize(const Pen& pen, int row, int col, const TerminalCapabilities& caps);

// What MotionSize is made of, for a search that prices moves from one pen
// to many cells: the absolute move, and the relative one's part that
// depends on the row alone and the part that depends on the column alone
// (very large where the pen allows no relative move). MotionSize is the
// least of the absolute move and the sum of the two parts.
std::size_t AbsoluteMotionSize(int row, int col);
std::size_t RowMotionSize(const Pen& pen, int row, const TerminalCapabilities& caps);
std::size_t ColumnMotionSize(const Pen& pen, int col, const TerminalCapabilities& caps);

}  // namespace nuvo
