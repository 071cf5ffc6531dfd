// How the terminal's cursor is taken from one cell to another in the fewest
// bytes, with the moves its entry has: what each way costs, and its bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "terminal/output/palette.h"
#include "terminal/session/terminfo.h"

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
// (Inline: a search prices thousands of moves a frame.)
namespace motion {

constexpr int kMostRepeatedSteps = 4;  // LFs or BSs in a row before a counted move wins anyway
constexpr std::size_t kNoWay = static_cast<std::size_t>(-1) / 4;

// The size of a counted CSI step of n.
inline std::size_t CsiSize(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

// The least of the ways to go from row (or column) `from` to `to`.
inline std::size_t VerticalSize(int from, int to, const TerminalCapabilities& caps) {
  const int k = to - from;
  if (k == 0) return 0;
  std::size_t least = kNoWay;
  if (k > 0 && k <= kMostRepeatedSteps && caps.lineFeed) least = static_cast<std::size_t>(k);
  if (k > 0 && caps.cursorDown) least = std::min(least, CsiSize(k));
  if (k < 0 && caps.cursorUp) least = std::min(least, CsiSize(-k));
  if (caps.rowAbsolute) least = std::min(least, CsiSize(to));
  return least;
}

inline std::size_t HorizontalSize(int from, int to, const TerminalCapabilities& caps) {
  const int k = to - from;
  if (k == 0) return 0;
  std::size_t least = kNoWay;
  if (to == 1 && caps.carriageReturn) least = 1;
  if (k > 0 && caps.cursorForward) least = std::min(least, CsiSize(k));
  if (k < 0 && -k <= kMostRepeatedSteps && caps.backspace) least = std::min(least, static_cast<std::size_t>(-k));
  if (k < 0 && caps.cursorBack) least = std::min(least, CsiSize(-k));
  if (caps.columnAbsolute) least = std::min(least, CsiSize(to));
  return least;
}

// Waiting to wrap on the last column, only a carriage return (or an
// absolute move) says for sure where the cursor goes next.
inline bool RelativeFrom(const Pen& pen, const TerminalCapabilities& caps) {
  return pen.row != 0 && (!pen.pendingWrap || caps.carriageReturn);
}

}  // namespace motion

inline std::size_t AbsoluteMotionSize(int row, int col) {
  if (row == 1 && col == 1) return 3;
  return 3 + Digits(row) + (col != 1 ? 1 + Digits(col) : 0);
}
inline std::size_t RowMotionSize(const Pen& pen, int row, const TerminalCapabilities& caps) {
  if (!motion::RelativeFrom(pen, caps)) return motion::kNoWay;
  return (pen.pendingWrap ? 1 : 0) + motion::VerticalSize(pen.row, row, caps);
}
inline std::size_t ColumnMotionSize(const Pen& pen, int col, const TerminalCapabilities& caps) {
  if (!motion::RelativeFrom(pen, caps)) return motion::kNoWay;
  return motion::HorizontalSize(pen.pendingWrap ? 1 : pen.col, col, caps);
}

}  // namespace nuvo
