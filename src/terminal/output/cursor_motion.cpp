#include "terminal/output/cursor_motion.h"

#include <algorithm>
#include <array>

namespace nuvo {

void Csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final;
}

std::string CsiOf(int n, char final) {
  std::string s;
  Csi(s, n, final);
  return s;
}

void Advance(Pen& pen, int c, int k, int cols) {
  pen.col = std::min(c + k, cols);
  pen.pendingWrap = c + k > cols;
}

namespace {

using motion::kMostRepeatedSteps;

std::size_t Count(int n) { return static_cast<std::size_t>(n); }

// One part of a move: nothing, a few repeated bytes (LF, BS, CR), or
// ESC [ n <final> (n left out where it is 1).
struct Step {
  char byte = 0;  // the repeated byte, or the final of a CSI; 0: nothing
  bool csi = false;
  int n = 0;
  std::size_t size() const {
    if (byte == 0) return 0;
    if (!csi) return Count(n);
    return 3 + (n != 1 ? Digits(n) : 0);
  }
  void appendTo(std::string& out) const {
    if (byte == 0) return;
    if (csi) {
      Csi(out, n, byte);
    } else {
      out.append(Count(n), byte);
    }
  }
};

// The few ways of one part of a move; the empty way where there is no move.
struct Ways {
  std::array<Step, 4> way;
  int count = 0;
  void add(Step s) { way[Count(count++)] = s; }
};

Ways Vertical(int from, int to, const TerminalCapabilities& caps) {
  Ways w;
  const int k = to - from;
  if (k == 0) {
    w.add({});
    return w;
  }
  if (k > 0 && k <= kMostRepeatedSteps && caps.lineFeed) w.add({'\n', false, k});
  if (k > 0 && caps.cursorDown) w.add({'B', true, k});
  if (k < 0 && caps.cursorUp) w.add({'A', true, -k});
  if (caps.rowAbsolute) w.add({'d', true, to});
  return w;
}

Ways Horizontal(int from, int to, const TerminalCapabilities& caps) {
  Ways w;
  const int k = to - from;
  if (k == 0) {
    w.add({});
    return w;
  }
  if (to == 1 && caps.carriageReturn) w.add({'\r', false, 1});
  if (k > 0 && caps.cursorForward) w.add({'C', true, k});
  if (k < 0 && -k <= kMostRepeatedSteps && caps.backspace) w.add({'\b', false, -k});
  if (k < 0 && caps.cursorBack) w.add({'D', true, -k});
  if (caps.columnAbsolute) w.add({'G', true, to});
  return w;
}

std::size_t AbsoluteMoveSize(int row, int col) { return AbsoluteMotionSize(row, col); }

void AppendAbsoluteMove(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 1 || col != 1) out += std::to_string(row);
  if (col != 1) {
    out += ';';
    out += std::to_string(col);
  }
  out += 'H';
}

// The cheapest way to take the cursor from `pen` to row, col.
struct Move {
  std::size_t size = 0;
  bool absolute = false;
  bool carriageReturn = false;  // first, out of a pending wrap
  Step down;
  Step across;
};

Move PlanMove(const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  Move best;
  if (pen.row == row && pen.col == col && !pen.pendingWrap) return best;
  best.absolute = true;
  best.size = AbsoluteMoveSize(row, col);
  // Waiting to wrap on the last column, only a carriage return (or an
  // absolute move) says for sure where the cursor goes next.
  if (pen.row == 0 || (pen.pendingWrap && !caps.carriageReturn)) return best;
  const std::size_t start = pen.pendingWrap ? 1 : 0;
  const Ways vertical = Vertical(pen.row, row, caps);
  const Ways horizontal = Horizontal(pen.pendingWrap ? 1 : pen.col, col, caps);
  for (int v = 0; v < vertical.count; ++v) {
    for (int h = 0; h < horizontal.count; ++h) {
      const Step& down = vertical.way[Count(v)];
      const Step& across = horizontal.way[Count(h)];
      const std::size_t size = start + down.size() + across.size();
      if (size < best.size) best = Move{size, false, pen.pendingWrap, down, across};
    }
  }
  return best;
}

}  // namespace

void AppendMotion(std::string& out, const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  const Move m = PlanMove(pen, row, col, caps);
  if (m.absolute) {
    AppendAbsoluteMove(out, row, col);
    return;
  }
  if (m.carriageReturn) out += '\r';
  m.down.appendTo(out);
  m.across.appendTo(out);
}

std::string Motion(const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  std::string out;
  AppendMotion(out, pen, row, col, caps);
  return out;
}

// The size of PlanMove's move: its parts are chosen each on its own, so the
// least of the sums is the sum of the least of each (staying put costs
// nothing either way).
std::size_t MotionSize(const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  if (pen.row == row && pen.col == col && !pen.pendingWrap) return 0;
  return std::min(AbsoluteMoveSize(row, col), RowMotionSize(pen, row, caps) + ColumnMotionSize(pen, col, caps));
}

}  // namespace nuvo
