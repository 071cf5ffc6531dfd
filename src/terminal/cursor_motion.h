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
std::size_t Digits(int n);

// The pen after k cells written from column c of a terminal `cols` wide.
void Advance(Pen& pen, int c, int k, int cols);

// The cheapest bytes that take the cursor from `pen` to row, col (terminal
// rows and columns from 1), appended; and their number alone.
void AppendMotion(std::string& out, const Pen& pen, int row, int col, const TerminalCapabilities& caps);
std::string Motion(const Pen& pen, int row, int col, const TerminalCapabilities& caps);
std::size_t MotionSize(const Pen& pen, int row, int col, const TerminalCapabilities& caps);

}  // namespace nuvo
