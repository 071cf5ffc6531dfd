#include "terminal/frame_writer.h"

#include <algorithm>

namespace nuvo {
namespace {

constexpr int kDecscusrBlock = 2;
constexpr int kDecscusrUnderline = 4;
constexpr int kMostRepeatedSteps = 4;  // LFs or BSs in a row before a counted move wins anyway

// ESC [ n <final>, with n left out where it is the default of 1.
void Csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final;
}

// Where the cursor is and what the terminal holds while one row is written.
struct Pen {
  int row = 0;  // 0: not known
  int col = 0;
  bool pendingWrap = false;
  std::optional<Look> held;
};

// The cheapest bytes that take the cursor from `pen` to row, col.
std::string Motion(const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  std::string best = "\x1b[";
  if (row != 1 || col != 1) best += std::to_string(row);
  if (col != 1) {
    best += ';';
    best += std::to_string(col);
  }
  best += 'H';
  if (pen.row == 0) return best;
  if (pen.row == row && pen.col == col && !pen.pendingWrap) return {};
  // Waiting to wrap on the last column, only a carriage return (or an
  // absolute move) says for sure where the cursor goes next.
  std::string start;
  int fromCol = pen.col;
  if (pen.pendingWrap) {
    if (!caps.carriageReturn) return best;
    start = "\r";
    fromCol = 1;
  }
  std::string vertical[4];
  int verticals = 0;
  if (row == pen.row) {
    vertical[verticals++] = "";
  } else {
    const int k = row - pen.row;
    if (k > 0 && k <= kMostRepeatedSteps && caps.lineFeed) vertical[verticals++] = std::string(static_cast<std::size_t>(k), '\n');
    if (k > 0 && caps.cursorDown) Csi(vertical[verticals++], k, 'B');
    if (k < 0 && caps.cursorUp) Csi(vertical[verticals++], -k, 'A');
    if (caps.rowAbsolute) Csi(vertical[verticals++], row, 'd');
  }
  std::string horizontal[4];
  int horizontals = 0;
  if (col == fromCol) {
    horizontal[horizontals++] = "";
  } else {
    if (col == 1 && caps.carriageReturn) horizontal[horizontals++] = "\r";
    const int k = col - fromCol;
    if (k > 0 && caps.cursorForward) Csi(horizontal[horizontals++], k, 'C');
    if (k < 0 && -k <= kMostRepeatedSteps && caps.backspace) horizontal[horizontals++] = std::string(static_cast<std::size_t>(-k), '\b');
    if (k < 0 && caps.cursorBack) Csi(horizontal[horizontals++], -k, 'D');
    if (caps.columnAbsolute) Csi(horizontal[horizontals++], col, 'G');
  }
  for (int v = 0; v < verticals; ++v) {
    for (int h = 0; h < horizontals; ++h) {
      if (start.size() + vertical[v].size() + horizontal[h].size() < best.size()) best = start + vertical[v] + horizontal[h];
    }
  }
  return best;
}

// Which of the shorter encodings a row may use; every row is tried with
// each set that applies and the shortest wins.
struct RowTools {
  bool eraseTail = false;
  bool eraseRuns = false;
  bool repeat = false;
};

class Writer {
 public:
  Writer(const FrameSetup& setup, std::vector<DrawnCell>& want) : setup_(setup), caps_(setup.caps), want_(want) {}

  std::string run(ShownFrame& shown, const ScreenState& next);

 private:
  void wanted(const ShownFrame& shown, const ScreenState& next);
  std::string body(ShownFrame& shown) const;
  std::string clearTo(ShownFrame& shown, const DrawnCell* background) const;
  std::string row(const ShownFrame& shown, int r, Pen& pen, std::vector<DrawnCell>& cells, RowTools tools) const;
  // Writes one cell where the pen stands.
  void put(std::string& out, Pen& pen, int cols, const DrawnCell& cell) const;
  std::string sgrFor(Pen& pen, const DrawnCell& cell) const;
  void cursor(std::string& out, ShownFrame& shown, const ScreenState& next) const;

  const FrameSetup& setup_;
  const TerminalCapabilities& caps_;
  std::vector<DrawnCell>& want_;  // what every terminal cell is to show
  std::vector<bool> rowChanged_;  // rows (from 1) where the terminal differs from want_
};

void Writer::wanted(const ShownFrame& shown, const ScreenState& next) {
  want_.assign(shown.cells.size(), BlackCell(setup_.depth));
  // A picture has few distinct cells, mostly in runs: each is turned into
  // its look once.
  std::vector<std::pair<Cell, DrawnCell>> distinct;
  std::size_t last = 0;
  const int rows = std::min(std::clamp(next.rows, 1, kMode12Rows), shown.rows - setup_.originRow);
  const int cols = std::min(kColumns, shown.cols - setup_.originCol);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = next.at(r, c);
      if (last >= distinct.size() || !(distinct[last].first == cell)) {
        last = 0;
        while (last < distinct.size() && !(distinct[last].first == cell)) ++last;
        if (last == distinct.size()) {
          distinct.emplace_back(cell, DrawCell(cell, setup_.depth, setup_.utf8, caps_, setup_.latin1));
        }
      }
      const std::size_t i = static_cast<std::size_t>((r + setup_.originRow - 1) * shown.cols + (c + setup_.originCol - 1));
      want_[i] = distinct[last].second;
    }
  }
}

std::string Writer::sgrFor(Pen& pen, const DrawnCell& cell) const {
  Look look = cell.look;
  if (cell.blank && pen.held) {
    // A blank shows no foreground: keep what the terminal has.
    look.fg = pen.held->fg;
    look.blink = pen.held->blink;
  }
  return SgrChange(pen.held, look, !cell.blank);
}

void Writer::put(std::string& out, Pen& pen, int cols, const DrawnCell& cell) const {
  out += sgrFor(pen, cell);
  if (cell.acs) {
    out += caps_.enterAcs;
    out += cell.text;
    out += caps_.exitAcs;
  } else {
    out += cell.text;
  }
  if (pen.col < cols) {
    ++pen.col;
  } else {
    pen.pendingWrap = true;
  }
}

std::string Writer::row(const ShownFrame& shown, int r, Pen& pen, std::vector<DrawnCell>& cells, RowTools tools) const {
  const int w = shown.cols;
  const DrawnCell* want = &want_[static_cast<std::size_t>((r - 1) * w)];
  auto changed = [&](int c) { return !(cells[static_cast<std::size_t>(c - 1)] == want[c - 1]); };
  auto same = [&](int a, int b) { return want[a - 1] == want[b - 1]; };
  auto erasable = [&](int c) { return want[c - 1].blank && !want[c - 1].defaultBackground; };
  std::string out;
  int first = 0, last = 0;
  for (int c = 1; c <= w; ++c) {
    if (!changed(c)) continue;
    if (first == 0) first = c;
    last = c;
  }
  if (first == 0) return out;

  // The end of the row as one erase, from its first changed cell.
  int tail = w + 1;
  if (tools.eraseTail && erasable(w)) {
    int t = w;
    while (t > 1 && same(t - 1, w)) --t;
    if (last >= t) {
      tail = t;
      while (!changed(tail)) ++tail;
    }
  }
  auto moveTo = [&](int c) {
    out += Motion(pen, r, c, caps_);
    pen.row = r;
    pen.col = c;
    pen.pendingWrap = false;
  };
  auto nextChanged = [&](int from, int limit) {
    for (int c = from; c <= limit; ++c) {
      if (changed(c)) return c;
    }
    return 0;
  };
  const int limit = std::min(last, tail - 1);
  int c = first;
  while (c <= limit) {
    if (!changed(c)) {
      const int n = nextChanged(c + 1, limit);
      if (n == 0) break;
      // Write the cells in between again when that is cheaper than moving over them.
      Pen trial = pen;
      std::string again;
      for (int k = c; k < n; ++k) put(again, trial, w, want[k - 1]);
      if (pen.row == r && !pen.pendingWrap && pen.col == c && again.size() <= Motion(pen, r, n, caps_).size()) {
        out += again;
        pen = trial;
      }
      c = n;
      continue;
    }
    moveTo(c);
    int k = 1;
    while (c + k <= limit && same(c, c + k)) ++k;
    while (k > 1 && !changed(c + k - 1)) --k;
    const int after = nextChanged(c + k, limit);
    const int afterCol = after != 0 ? after : (tail <= w ? tail : 0);
    if (tools.eraseRuns && k > 1 && erasable(c)) {
      // An erase leaves the cursor where it is: count the way on from there.
      std::string erase;
      Csi(erase, k, 'X');
      Pen beyond = pen;
      beyond.col = std::min(c + k, w);
      beyond.pendingWrap = c + k > w;
      const std::size_t onFromHere = afterCol != 0 ? Motion(pen, r, afterCol, caps_).size() : 0;
      const std::size_t onFromBeyond = afterCol != 0 ? Motion(beyond, r, afterCol, caps_).size() : 0;
      if (erase.size() + onFromHere < static_cast<std::size_t>(k) + onFromBeyond) {
        out += sgrFor(pen, want[c - 1]);
        out += erase;
        const DrawnCell erased = ErasedCell(pen.held ? &*pen.held : nullptr, true);
        for (int i = c; i < c + k; ++i) cells[static_cast<std::size_t>(i - 1)] = erased;
        c += k;
        continue;
      }
    }
    const DrawnCell& cell = want[c - 1];
    put(out, pen, w, cell);
    cells[static_cast<std::size_t>(c - 1)] = cell;
    // A repeat that stops one short of the last column leaves some emulators
    // waiting to wrap there: stop it one sooner.
    if (c + k == w) --k;
    if (tools.repeat && k > 2 && !cell.acs) {
      std::string rep;
      Csi(rep, k - 1, 'b');
      if (rep.size() < cell.text.size() * static_cast<std::size_t>(k - 1)) {
        out += rep;
        for (int i = c + 1; i < c + k; ++i) cells[static_cast<std::size_t>(i - 1)] = cell;
        pen.col = std::min(c + k, w);
        pen.pendingWrap = c + k > w;
        c += k;
        continue;
      }
    }
    ++c;
  }
  if (tail <= w) {
    moveTo(tail);
    out += sgrFor(pen, want[w - 1]);
    out += "\x1b[K";
    const DrawnCell erased = ErasedCell(pen.held ? &*pen.held : nullptr, true);
    for (int i = tail; i <= w; ++i) cells[static_cast<std::size_t>(i - 1)] = erased;
  }
  return out;
}

std::string Writer::body(ShownFrame& shown) const {
  std::string out;
  Pen pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, shown.held};
  const bool erase = caps_.erasesInCurrentBackground;
  std::vector<RowTools> toolSets = {RowTools{}};
  for (int t = 1; t < 8; ++t) {
    const RowTools tools{(t & 1) != 0, (t & 2) != 0, (t & 4) != 0};
    if ((tools.eraseTail && !(erase && caps_.eraseLine)) || (tools.eraseRuns && !(erase && caps_.eraseChars)) ||
        (tools.repeat && !caps_.repeatChar)) {
      continue;
    }
    toolSets.push_back(tools);
  }
  const int w = shown.cols;
  for (int r = 1; r <= shown.rows; ++r) {
    const auto begin = shown.cells.begin() + (r - 1) * w;
    if (!rowChanged_[static_cast<std::size_t>(r)]) continue;
    std::string best;
    Pen bestPen;
    std::vector<DrawnCell> bestCells;
    bool any = false;
    for (const RowTools& tools : toolSets) {
      Pen trial = pen;
      std::vector<DrawnCell> cells(begin, begin + w);
      std::string bytes = row(shown, r, trial, cells, tools);
      if (bytes.empty()) break;  // nothing changed on this row
      if (!any || bytes.size() < best.size()) {
        best = std::move(bytes);
        bestPen = trial;
        bestCells = std::move(cells);
        any = true;
      }
    }
    if (!any) continue;
    out += best;
    pen = bestPen;
    std::copy(bestCells.begin(), bestCells.end(), begin);
  }
  shown.cursorRow = pen.row;
  shown.cursorCol = pen.col;
  shown.pendingWrap = pen.pendingWrap;
  shown.held = pen.held;
  return out;
}

std::string Writer::clearTo(ShownFrame& shown, const DrawnCell* background) const {
  std::string out;
  DrawnCell erased;
  if (background != nullptr && caps_.erasesInCurrentBackground) {
    Pen pen{0, 0, false, shown.held};
    out += sgrFor(pen, *background);
    shown.held = pen.held;
    erased = ErasedCell(&*shown.held, true);
  } else {
    out += "\x1b[0m";
    shown.held.reset();
    erased = ErasedCell(nullptr, false);
  }
  out += caps_.clearScreen;
  std::fill(shown.cells.begin(), shown.cells.end(), erased);
  shown.cursorRow = shown.cursorCol = 1;
  shown.pendingWrap = false;
  return out;
}

void Writer::cursor(std::string& out, ShownFrame& shown, const ScreenState& next) const {
  const bool mode12 = next.mode == DisplayMode::kMode12;
  const int rows = std::min(next.rows, shown.rows - setup_.originRow);
  const bool want = next.cursorVisible && next.cursorRow >= 1 && next.cursorRow <= rows;
  if (!want) {
    if (shown.cursor != ShownFrame::Cursor::kHidden) out += caps_.hideCursor;
    shown.cursor = ShownFrame::Cursor::kHidden;
    return;
  }
  // Mode 12: a block, in insert mode an underline; start-up mode the other way round.
  const bool block = mode12 != next.insertMode;
  const int shape = block ? kDecscusrBlock : kDecscusrUnderline;
  const int row = next.cursorRow + setup_.originRow;
  const int col = next.shownCursorCol() + setup_.originCol;
  out += Motion(Pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, {}}, row, col, caps_);
  shown.cursorRow = row;
  shown.cursorCol = col;
  shown.pendingWrap = false;
  const bool visible = shown.cursor == ShownFrame::Cursor::kShown;
  if (!caps_.blockCursor.empty()) {
    if (shape != shown.cursorShape) out += block ? caps_.blockCursor : caps_.underlineCursor;
    if (!visible) out += caps_.showCursor;
  } else if (!visible || shape != shown.cursorShape) {
    // Without Ss the two shapes are the normal and the very visible cursor;
    // the very visible one need not show a hidden cursor by itself.
    const bool veryVisible = block && !caps_.veryVisibleCursor.empty();
    if (!visible || !veryVisible) out += caps_.showCursor;
    if (veryVisible) out += caps_.veryVisibleCursor;
  }
  shown.cursorShape = shape;
  shown.cursor = ShownFrame::Cursor::kShown;
}

std::string Writer::run(ShownFrame& shown, const ScreenState& next) {
  wanted(shown, next);
  std::size_t known = 0, differ = 0;
  int firstRow = 0, lastRow = 0;
  rowChanged_.assign(static_cast<std::size_t>(shown.rows) + 1, false);
  for (std::size_t i = 0; i < want_.size(); ++i) {
    known += shown.cells[i].known ? 1 : 0;
    if (shown.cells[i] == want_[i]) continue;
    ++differ;
    const int r = static_cast<int>(i) / shown.cols + 1;
    if (firstRow == 0) firstRow = r;
    lastRow = r;
    rowChanged_[static_cast<std::size_t>(r)] = true;
  }
  const bool mayClear = known == 0 || differ * 4 >= want_.size();  // much changes: a clear first may be shorter
  // The background of most wanted blanks: what a clear had best leave.
  const DrawnCell* background = nullptr;
  if (mayClear) {
    std::vector<std::pair<const DrawnCell*, std::size_t>> blanks;
    for (const DrawnCell& d : want_) {
      if (!d.blank) continue;
      auto it = std::find_if(blanks.begin(), blanks.end(), [&](const auto& b) { return b.first->look.bg == d.look.bg; });
      if (it == blanks.end()) {
        blanks.emplace_back(&d, 1);
      } else {
        ++it->second;
      }
    }
    const auto commonest = std::max_element(blanks.begin(), blanks.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    if (commonest != blanks.end()) background = commonest->first;
  }

  const int cursorRowBefore = shown.cursorRow;
  bool cleared = false;
  std::string frame;
  if (known == 0) {
    frame = clearTo(shown, background);
    rowChanged_.assign(rowChanged_.size(), true);
    frame += body(shown);
    cleared = true;
  } else if (differ > 0) {
    std::optional<ShownFrame> blank;
    if (mayClear) blank = shown;
    frame = body(shown);
    if (blank) {
      std::string alternative = clearTo(*blank, background);
      rowChanged_.assign(rowChanged_.size(), true);
      alternative += body(*blank);
      if (alternative.size() < frame.size()) {
        frame = std::move(alternative);
        shown = std::move(*blank);
        cleared = true;
      }
    }
  }
  std::string out;
  // A cursor on show would be seen travelling while cells are written,
  // unless they are all on its own row and it stays there (typing).
  const int cursorRowAfter = next.cursorRow + setup_.originRow;
  const bool typing = !cleared && next.cursorVisible && firstRow == lastRow && firstRow == cursorRowBefore &&
                      cursorRowAfter == cursorRowBefore;
  if (!frame.empty() && shown.cursor != ShownFrame::Cursor::kHidden && !typing) {
    out += caps_.hideCursor;
    shown.cursor = ShownFrame::Cursor::kHidden;
  }
  out += frame;
  cursor(out, shown, next);
  return out;
}

}  // namespace

void ShownFrame::forget(int termRows, int termCols) {
  rows = termRows;
  cols = termCols;
  cells.assign(static_cast<std::size_t>(std::max(rows, 0) * std::max(cols, 0)), DrawnCell{});
  cursorRow = cursorCol = 0;
  pendingWrap = false;
  held.reset();
  cursor = Cursor::kUnknown;
  cursorShape = -1;
}

Origin PictureOrigin(int termRows, int termCols) {
  return Origin{std::max(0, (termRows - kMode12Rows) / 2), std::max(0, (termCols - kColumns) / 2)};
}

std::string WriteFrame(ShownFrame& shown, const ScreenState& next, const FrameSetup& setup) {
  // The wanted cells' room is kept from one frame to the next.
  static thread_local std::vector<DrawnCell> want;
  return Writer(setup, want).run(shown, next);
}

}  // namespace nuvo
