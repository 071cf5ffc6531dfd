#include "terminal/frame_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace nuvo {
namespace {

constexpr int kDecscusrBlock = 2;
constexpr int kDecscusrUnderline = 4;
constexpr int kMostRepeatedSteps = 4;  // LFs or BSs in a row before a counted move wins anyway
constexpr int kMostFormTrials = 12;    // runs of a row tried in their other form
// The most margin cells written out as blanks, where the terminal does not
// erase in the colour set (a window of about 1000 x 1000).
constexpr std::size_t kMostMarginBlanks = std::size_t{1} << 20;
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";
constexpr std::string_view kMediumShadeUtf8 = "\u2592";

std::size_t Count(int n) { return static_cast<std::size_t>(n); }

std::size_t CellIndex(int row, int col, int cols) { return Count(row - 1) * Count(cols) + Count(col - 1); }

// ESC [ n <final>, with n left out where it is the default of 1.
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

// Where the cursor is and what the terminal holds while one row is written.
struct Pen {
  int row = 0;  // 0: not known
  int col = 0;
  bool pendingWrap = false;
  std::optional<Look> held;
};

std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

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

std::size_t AbsoluteMoveSize(int row, int col) {
  if (row == 1 && col == 1) return 3;
  return 3 + Digits(row) + (col != 1 ? 1 + Digits(col) : 0);
}

std::string AbsoluteMove(int row, int col) {
  std::string s = "\x1b[";
  if (row != 1 || col != 1) s += std::to_string(row);
  if (col != 1) {
    s += ';';
    s += std::to_string(col);
  }
  s += 'H';
  return s;
}

// The pen after k cells written from column c of a row w wide.
void Advance(Pen& pen, int c, int k, int w) {
  pen.col = std::min(c + k, w);
  pen.pendingWrap = c + k > w;
}

// The cell just written at c repeated to make k of them, where the repeat
// is shorter than the characters.
bool Repeat(std::string& out, Pen& pen, int w, int c, int k, const DrawnCell& cell) {
  if (k <= 2 || cell.acs) return false;
  const std::string rep = CsiOf(k - 1, 'b');
  if (rep.size() >= cell.text.size() * Count(k - 1)) return false;
  out += rep;
  Advance(pen, c, k, w);
  return true;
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

// The cheapest bytes that take the cursor from `pen` to row, col.
std::string Motion(const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  const Move m = PlanMove(pen, row, col, caps);
  if (m.absolute) return AbsoluteMove(row, col);
  std::string out;
  if (m.carriageReturn) out += '\r';
  m.down.appendTo(out);
  m.across.appendTo(out);
  return out;
}

std::size_t MotionSize(const Pen& pen, int row, int col, const TerminalCapabilities& caps) {
  return PlanMove(pen, row, col, caps).size;
}

// Which of the shorter encodings a row may use; every row is tried with
// each set that applies and the shortest wins.
struct RowTools {
  bool eraseTail = false;
  bool eraseRuns = false;
  bool repeat = false;
};

// One row being written: what it is to show, in the forms chosen for it,
// and what the terminal shows there meanwhile.
struct RowJob {
  int row = 0;       // of the area, from 1
  int termRow = 0;   // the same row of the terminal
  int colOffset = 0; // terminal columns left of the area
  int termCols = 0;  // the terminal's width: where a write waits to wrap
  const DrawnCell* form = nullptr;  // how each is to be written
  const int* runStart = nullptr;    // the first column of the run of equal forms each cell is in
  const int* runEnd = nullptr;      // and its last
  // Whether each cell is to change: as the row was before it is written,
  // which is what every cell not yet written still shows.
  const std::vector<char>* changes = nullptr;
  int width = 0;  // the area's
  // What the terminal shows, from the area's column 1; none while only the
  // bytes are counted.
  DrawnCell* cells = nullptr;
  ShownFrame::Margin* margin = nullptr;  // told what an erase to the row's end leaves right of the area
  Pen pen;
  std::string out;
  RowTools tools;

  bool changed(int c) const { return (*changes)[Count(c - 1)] != 0; }
  void shows(int from, int count, const DrawnCell& d) const {
    if (cells != nullptr) std::fill_n(cells + from - 1, count, d);
  }
  bool erasable(int c) const { return form[c - 1].blank && !form[c - 1].defaultBackground; }
  int nextChanged(int from, int limit) const {
    for (int c = from; c <= limit; ++c) {
      if (changed(c)) return c;
    }
    return 0;
  }
};

// How a row is to be written: each cell's form, and the runs of equal ones.
struct RowForm {
  std::vector<DrawnCell> cells;
  std::vector<int> runStart, runEnd;

  RowForm(const DrawnCell* want, int w) : cells(want, want + w) { findRuns(); }
  void findRuns() {
    const int w = static_cast<int>(cells.size());
    runStart.resize(Count(w));
    runEnd.resize(Count(w));
    for (int c = 1; c <= w; ++c) {
      const bool joins = c > 1 && cells[Count(c - 1)] == cells[Count(c - 2)];
      runStart[Count(c - 1)] = joins ? runStart[Count(c - 2)] : c;
    }
    for (int c = w; c >= 1; --c) {
      const bool joins = c < w && cells[Count(c - 1)] == cells[Count(c)];
      runEnd[Count(c - 1)] = joins ? runEnd[Count(c)] : c;
    }
  }
};

// A number for what a cell shows, alike for cells that ShowsSame takes as
// alike: a joined block as the blank of its colour, a checkerboard whatever
// the order of its colours.
std::uint64_t ColourKey(const TermColour& c) {
  return (c.rgb ? 1U << 30 : 0U) ^ static_cast<std::uint64_t>(c.index) ^ (static_cast<std::uint64_t>(c.value) << 8) ^
         (c.bold ? 1U << 31 : 0U);
}

std::uint64_t CellKey(const DrawnCell& d) {
  if (!d.known) return 0;
  if (d.blank || d.joinedBlock) {
    return 0x9E3779B97F4A7C15ULL ^ ColourKey(d.joinedBlock ? d.look.fg : d.look.bg) ^ (d.defaultBackground ? 7U : 3U);
  }
  std::uint64_t k = std::hash<std::string>{}(d.text) ^ (d.acs ? 5U : 0U) ^ (d.look.blink ? 11U : 0U);
  const std::uint64_t fg = ColourKey(d.look.fg), bg = ColourKey(d.look.bg);
  return k ^ (d.evenShade ? (fg + bg) * 31 : fg * 131 + bg * 7);
}

std::uint64_t RowKey(const std::vector<DrawnCell>& cells, std::size_t from, int cols) {
  std::uint64_t k = 1469598103934665603ULL;
  for (std::size_t i = from; i < from + Count(cols); ++i) k = (k ^ CellKey(cells[i])) * 1099511628211ULL;
  return k;
}

// A scroll of the rows top to bottom (terminal rows, from 1) up by `by`.
struct Scroll {
  int top = 0;
  int bottom = 0;
  int by = 0;
};

// What a stretch of cells needs in effect to be written with no change of
// attributes on the way: a blank only its background, a joined block only
// its foreground, any other cell all of its look.
struct Needs {
  std::optional<TermColour> fg, bg;
  std::optional<bool> blink;
  bool foregroundShows = false;
  friend bool operator==(const Needs&, const Needs&) = default;

  bool take(const DrawnCell& d) {
    Needs m = *this;
    const auto fits = [](auto& slot, const auto& value) {
      if (slot && !(*slot == value)) return false;
      slot = value;
      return true;
    };
    bool ok = true;
    if (d.blank) {
      ok = fits(m.bg, d.look.bg);
    } else {
      ok = fits(m.fg, d.look.fg) && fits(m.blink, d.look.blink) && (d.joinedBlock || fits(m.bg, d.look.bg));
      m.foregroundShows = true;
    }
    if (ok) *this = m;
    return ok;
  }
  bool metBy(const Look& held) const {
    return (!fg || held.fg == *fg) && (!bg || held.bg == *bg) && (!blink || held.blink == *blink);
  }
  // The look to set: what is needed, the rest as held (or as the first cell
  // has it where nothing is known).
  Look from(const std::optional<Look>& held, const DrawnCell& first) const {
    Look l = held ? *held : first.look;
    if (fg) l.fg = *fg;
    if (bg) l.bg = *bg;
    if (blink) l.blink = *blink;
    return l;
  }
};

// Changed cells of one row next to each other that one look writes: the
// unit the painter by looks goes between. `toEnd`: one erase of the rest of
// the row draws it (the row ends in a stretch of equal erasable cells).
struct Stretch {
  int row = 0;
  int first = 0;
  int last = 0;
  Needs needs;
  bool toEnd = false;
  bool done = false;
};

class LookCosts;

class Writer {
 public:
  Writer(const FrameSetup& setup, std::vector<DrawnCell>& want) : setup_(setup), caps_(setup.caps), want_(want) {}

  std::string run(ShownFrame& shown, const ScreenState& next);

 private:
  void wanted(const ShownFrame& shown, const ScreenState& next);
  const DrawnCell* commonestBackground() const;
  std::string cellsOf(ShownFrame& shown, bool* cleared) const;
  std::string body(ShownFrame& shown, const std::vector<char>* rowsChanged = nullptr) const;
  std::string bestBody(ShownFrame& shown, const std::vector<char>* rowsChanged = nullptr) const;
  std::vector<Stretch> stretchesOf(const ShownFrame& shown, const std::vector<char>* rowsChanged) const;
  std::string byLooks(ShownFrame& shown, std::vector<Stretch> stretches, std::vector<std::size_t>& order, bool commit,
                      std::optional<Look>* held) const;
  std::size_t nextStretch(const Pen& pen, const std::vector<Stretch>& stretches, std::size_t next,
                          LookCosts& costs) const;
  std::size_t typingCost(std::optional<Look> held) const;
  void findStretches(const ShownFrame& shown, int r, std::vector<Stretch>& out) const;
  bool shadesInAcs(const DrawnCell& shade, int count) const;
  // The k shades from terminal column c.
  void shadeRun(std::string& out, Pen& pen, int c, int k, const DrawnCell& shade) const;
  void stretchBody(const Stretch& s, Pen& pen, DrawnCell* cells, ShownFrame::Margin* margin, std::string& out) const;
  int equalCells(const DrawnCell& cell, int c, int same, Pen& pen, DrawnCell* cells, std::string& out) const;
  int tailOf(const DrawnCell* want) const;
  void paint(ShownFrame* shown, Pen& pen, Stretch& s, std::vector<Stretch>& all, std::string& out) const;
  void compare(const ShownFrame& shown);
  std::string bestRow(ShownFrame& shown, int r, Pen& pen) const;
  RowJob newJob(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes, RowTools tools) const;
  RowJob tryRow(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes, RowTools tools) const;
  void row(RowJob& job) const;
  int tailStart(const RowJob& job, int first, int last) const;
  void gap(RowJob& job, int& c, int limit) const;
  void writeRun(RowJob& job, int& c, int limit, int tail) const;
  bool eraseRun(RowJob& job, int c, int k, int afterCol) const;
  bool repeatRun(RowJob& job, int c, int k, const DrawnCell& cell) const;
  void moveTo(RowJob& job, int c) const;
  DrawnCell put(std::string& out, Pen& pen, const DrawnCell& cell) const;
  void sgrFor(std::string& out, Pen& pen, const DrawnCell& cell) const;
  std::string clearTo(ShownFrame& shown, const DrawnCell* background) const;
  std::optional<Scroll> findScroll(const ShownFrame& shown) const;
  std::string scroll(ShownFrame& shown, const Scroll& s) const;
  bool rowShows(const ShownFrame& shown, int shownRow, int wantRow) const;
  bool rowDiffers(const ShownFrame& shown, int r) const { return !rowShows(shown, r, r); }
  std::string showCursor(const ShownFrame& shown) const;
  void cursor(std::string& out, ShownFrame& shown, const ScreenState& next) const;
  bool typing(int cursorRowBefore, const ScreenState& next, bool cleared) const;

  void placeArea(ShownFrame& shown);
  void changedRows(const ShownFrame& shown, const ScreenState& next);
  std::string paintMargin(ShownFrame& shown) const;
  // One row's part of the margin, `count` cells from terminal column col.
  void marginRow(std::string& out, Pen& pen, int row, int col, int count) const;
  bool marginShows(const ShownFrame& shown) const;
  bool tailReachesMargin(const DrawnCell& end) const;
  void erasedToRowEnd(ShownFrame::Margin* margin, int row, const std::optional<Look>& held) const;
  const DrawnCell& rowEndWanted(int row) const;
  int termRow(int row) const { return row + top_; }
  int termCol(int col) const { return col + left_; }

  const FrameSetup& setup_;
  const TerminalCapabilities& caps_;
  std::vector<DrawnCell>& want_;  // what every cell of the area is to show
  // The area: its size, where it stands, and the terminal's width.
  int h_ = 0;
  int w_ = 0;
  int top_ = 0;
  int left_ = 0;
  int termRows_ = 0;
  int termCols_ = 0;
  bool rightMargin_ = false;  // the area ends before the terminal's last column
  std::size_t marginCells_ = 0;
  DrawnCell marginWant_;  // what every cell of the margin is to show
  std::vector<RowTools> toolSets_;
  // How the terminal compares with want_ before the frame.
  std::size_t known_ = 0;   // cells known
  std::size_t differ_ = 0;  // cells to change
  std::vector<char> rowChanged_;  // rows (from 1) with a cell to change
  int firstChangedRow_ = 0;
  int lastChangedRow_ = 0;
  const DrawnCell* typedLook_ = nullptr;  // the wanted cell under a cursor on show
  bool marginClean_ = true;  // the margin showed what it is to before the frame
  // Every row is to be compared, or only those whose picture changed.
  bool all_ = true;
  std::vector<char> pictureChanged_;  // rows of the area (from 1)
  std::uint32_t drawnKey_ = 0;
};

// The rows whose picture differs from the one the area shows (all where
// that is not known, or the setup changed how cells are drawn).
void Writer::changedRows(const ShownFrame& shown, const ScreenState& next) {
  const int rows = std::clamp(next.rows, 1, kMode12Rows);
  const std::uint32_t key = static_cast<std::uint32_t>(setup_.depth) | (setup_.utf8 ? 1U << 8 : 0U) |
                            (setup_.latin1 ? 1U << 9 : 0U) |
                            (static_cast<std::uint32_t>(static_cast<unsigned char>(caps_.acsBlock)) << 16) |
                            (static_cast<std::uint32_t>(static_cast<unsigned char>(caps_.acsShade)) << 24);
  drawnKey_ = key;
  all_ = setup_.compareAll || shown.drawnRows != rows || shown.drawnKey != key || want_.size() != shown.cells.size();
  pictureChanged_.assign(Count(h_) + 1, all_ ? 1 : 0);
  if (all_) return;
  const std::size_t width = Count(kColumns) * sizeof(Cell);
  for (int r = 1; r <= std::min(rows, h_); ++r) {
    const std::size_t at = CellIndex(r, 1, kColumns);
    pictureChanged_[Count(r)] = std::memcmp(&shown.drawn[at], &next.cells[at], width) != 0 ? 1 : 0;
  }
}

void Writer::wanted(const ShownFrame& shown, const ScreenState& next) {
  if (all_) want_.assign(shown.cells.size(), BlackCell(setup_.depth));
  // A picture has few distinct cells, mostly in runs: each is turned into
  // its look once.
  std::vector<std::pair<Cell, DrawnCell>> distinct;
  std::size_t last = 0;
  const int rows = std::min(std::clamp(next.rows, 1, kMode12Rows), h_);
  const int cols = std::min(kColumns, w_);
  for (int r = 1; r <= rows; ++r) {
    if (pictureChanged_[Count(r)] == 0) continue;
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = next.at(r, c);
      if (last >= distinct.size() || !(distinct[last].first == cell)) {
        last = 0;
        while (last < distinct.size() && !(distinct[last].first == cell)) ++last;
        if (last == distinct.size()) {
          distinct.emplace_back(cell, DrawCell(cell, setup_.depth, setup_.utf8, caps_, setup_.latin1));
        }
      }
      want_[CellIndex(r, c, w_)] = distinct[last].second;
    }
  }
}

// Appends what sets the attributes the cell is written with.
void Writer::sgrFor(std::string& out, Pen& pen, const DrawnCell& cell) const {
  Look look = cell.look;
  if (cell.blank && pen.held) {
    // A blank shows no foreground: keep what the terminal has.
    look.fg = pen.held->fg;
    look.blink = pen.held->blink;
  }
  // Nor is a joined block's background seen.
  if (cell.joinedBlock && pen.held) look.bg = pen.held->bg;
  AppendSgrChange(out, pen.held, look, !cell.blank);
}

DrawnCell Writer::put(std::string& out, Pen& pen, const DrawnCell& cell) const {
  sgrFor(out, pen, cell);
  DrawnCell shows = cell;
  if (cell.joinedBlock) shows.look.bg = pen.held->bg;
  if (cell.acs) {
    out += caps_.enterAcs;
    out += cell.text;
    out += caps_.exitAcs;
  } else {
    out += cell.text;
  }
  if (pen.col < termCols_) {
    ++pen.col;
  } else {
    pen.pendingWrap = true;
  }
  return shows;
}

void Writer::moveTo(RowJob& job, int c) const {
  job.out += Motion(job.pen, job.termRow, c + job.colOffset, caps_);
  job.pen.row = job.termRow;
  job.pen.col = c + job.colOffset;
  job.pen.pendingWrap = false;
}

// Where the end of the row is best one erase: from the first changed cell of
// its last stretch of equal erasable cells; past the row when not.
int Writer::tailStart(const RowJob& job, int first, int last) const {
  const int w = job.width;
  if (!job.tools.eraseTail || !job.erasable(w) || !tailReachesMargin(job.form[w - 1])) return w + 1;
  int t = job.runStart[w - 1];
  if (last < t) return w + 1;
  t = std::max(t, first);
  while (!job.changed(t)) ++t;
  return t;
}

// Unchanged cells before the next changed one: written again where that is
// cheaper than moving over them.
void Writer::gap(RowJob& job, int& c, int limit) const {
  const int n = job.nextChanged(c + 1, limit);
  if (n == 0) {
    c = limit + 1;
    return;
  }
  if (job.pen.row == job.termRow && !job.pen.pendingWrap && job.pen.col == c + job.colOffset) {
    Pen trial = job.pen;
    std::string again;
    std::vector<DrawnCell> shows;
    for (int k = c; k < n; ++k) shows.push_back(put(again, trial, job.form[k - 1]));
    if (again.size() <= MotionSize(job.pen, job.termRow, n + job.colOffset, caps_)) {
      job.out += again;
      job.pen = trial;
      for (int k = c; k < n; ++k) job.shows(k, 1, shows[Count(k - c)]);
    }
  }
  c = n;
}

// A run of k equal blanks as one erase, where that and the way on from the
// cursor (which an erase leaves where it is) are shorter than the blanks.
bool Writer::eraseRun(RowJob& job, int c, int k, int afterCol) const {
  const int tc = c + job.colOffset;
  std::string erase = CsiOf(k, 'X');
  Pen beyond = job.pen;
  beyond.col = std::min(tc + k, job.termCols);
  beyond.pendingWrap = tc + k > job.termCols;
  const int on = afterCol + job.colOffset;
  const std::size_t onFromHere = afterCol != 0 ? MotionSize(job.pen, job.termRow, on, caps_) : 0;
  const std::size_t onFromBeyond = afterCol != 0 ? MotionSize(beyond, job.termRow, on, caps_) : 0;
  if (erase.size() + onFromHere >= Count(k) + onFromBeyond) return false;
  sgrFor(job.out, job.pen, job.form[c - 1]);
  job.out += erase;
  const DrawnCell erased = ErasedCell(job.pen.held ? &*job.pen.held : nullptr, true);
  job.shows(c, k, erased);
  return true;
}

// The cell just written at c repeated to fill a run of k, where shorter.
bool Writer::repeatRun(RowJob& job, int c, int k, const DrawnCell& cell) const {
  if (!job.tools.repeat || !Repeat(job.out, job.pen, job.termCols, c + job.colOffset, k, cell)) return false;
  job.shows(c + 1, k - 1, cell);
  return true;
}

// The changed cell at c and those equal to it after it.
void Writer::writeRun(RowJob& job, int& c, int limit, int tail) const {
  const int w = job.width;
  moveTo(job, c);
  int k = std::min(job.runEnd[c - 1], limit) - c + 1;
  while (k > 1 && !job.changed(c + k - 1)) --k;
  const int after = job.nextChanged(c + k, limit);
  const int afterCol = after != 0 ? after : (tail <= w ? tail : 0);
  if (job.tools.eraseRuns && k > 1 && job.erasable(c) && eraseRun(job, c, k, afterCol)) {
    c += k;
    return;
  }
  if (k > 1 && shadesInAcs(job.form[c - 1], k)) {
    shadeRun(job.out, job.pen, c + job.colOffset, k, job.form[c - 1]);
    job.shows(c, k, job.form[c - 1]);
    c += k;
    return;
  }
  const DrawnCell shown = put(job.out, job.pen, job.form[c - 1]);
  job.shows(c, 1, shown);
  // A repeat that stops one short of the last column leaves some emulators
  // waiting to wrap there: stop it one sooner.
  if (c + job.colOffset + k == job.termCols) --k;
  if (repeatRun(job, c, k, shown)) {
    c += k;
    return;
  }
  ++c;
}

void Writer::row(RowJob& job) const {
  const int w = job.width;
  const int first = job.nextChanged(1, w);
  if (first == 0) return;
  int last = w;
  while (!job.changed(last)) --last;
  const int tail = tailStart(job, first, last);
  const int limit = std::min(last, tail - 1);
  for (int c = first; c <= limit;) {
    if (job.changed(c)) {
      writeRun(job, c, limit, tail);
    } else {
      gap(job, c, limit);
    }
  }
  if (tail <= w) {
    moveTo(job, tail);
    sgrFor(job.out, job.pen, job.form[w - 1]);
    job.out += "\x1b[K";
    const DrawnCell erased = ErasedCell(job.pen.held ? &*job.pen.held : nullptr, true);
    job.shows(tail, w - tail + 1, erased);
    erasedToRowEnd(job.margin, job.row, job.pen.held);
  }
}

RowJob Writer::newJob(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes,
                      RowTools tools) const {
  RowJob job;
  job.row = r;
  job.termRow = termRow(r);
  job.colOffset = left_;
  job.termCols = termCols_;
  job.form = form.cells.data();
  job.runStart = form.runStart.data();
  job.runEnd = form.runEnd.data();
  job.changes = &changes;
  job.width = w_;
  job.pen = pen;
  job.tools = tools;
  return job;
}

RowJob Writer::tryRow(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes,
                      RowTools tools) const {
  RowJob job = newJob(r, pen, form, changes, tools);
  row(job);
  return job;
}

// One changed row, in the shortest of its encodings: each set of tools, and
// each run of cells that has another form in that form where the whole row
// then costs less. Only the bytes are counted until the best is known.
std::string Writer::bestRow(ShownFrame& shown, int r, Pen& pen) const {
  const int w = w_;
  const std::size_t at = CellIndex(r, 1, w);
  const DrawnCell* want = &want_[at];
  RowForm form(want, w);
  std::vector<char> changes(Count(w));
  for (std::size_t i = 0; i < Count(w); ++i) changes[i] = ShowsSame(shown.cells[at + i], want[i]) ? 0 : 1;
  std::size_t bestSize = 0;
  RowTools bestTools;
  for (const RowTools& tools : toolSets_) {
    const std::size_t size = tryRow(r, pen, form, changes, tools).out.size();
    if (bestSize == 0 || size < bestSize) bestSize = size, bestTools = tools;
  }
  int trials = 0;
  const bool blockJoins = caps_.blockGlyphJoins && setup_.utf8;
  for (int c = 1; c <= w && trials < kMostFormTrials;) {
    int end = c;
    while (end < w && want[end] == want[c - 1]) ++end;
    const std::optional<DrawnCell> other = OtherForm(want[c - 1], setup_.depth, blockJoins);
    if (other && std::any_of(changes.begin() + c - 1, changes.begin() + end, [](char x) { return x != 0; })) {
      ++trials;
      std::vector<DrawnCell> before(form.cells.begin() + c - 1, form.cells.begin() + end);
      // The runs stay: a run of the wanted cells in one form is one still.
      std::fill(form.cells.begin() + c - 1, form.cells.begin() + end, *other);
      const std::size_t size = tryRow(r, pen, form, changes, bestTools).out.size();
      if (size < bestSize) {
        bestSize = size;
      } else {
        std::copy(before.begin(), before.end(), form.cells.begin() + c - 1);
      }
    }
    c = end + 1;
  }
  RowJob job = newJob(r, pen, form, changes, bestTools);
  job.cells = &shown.cells[at];
  job.margin = &shown.margin;
  row(job);
  pen = job.pen;
  return std::move(job.out);
}

bool Writer::rowShows(const ShownFrame& shown, int shownRow, int wantRow) const {
  const std::size_t from = CellIndex(shownRow, 1, w_), to = CellIndex(wantRow, 1, w_);
  for (std::size_t i = 0; i < Count(w_); ++i) {
    if (!ShowsSame(shown.cells[from + i], want_[to + i])) return false;
  }
  return true;
}

// The changed rows' bytes, row by row; `rowsChanged` says which rows differ
// where that is known already.
std::string Writer::body(ShownFrame& shown, const std::vector<char>* rowsChanged) const {
  std::string out;
  Pen pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, shown.held};
  for (int r = 1; r <= h_; ++r) {
    const bool differs = rowsChanged != nullptr ? (*rowsChanged)[Count(r)] != 0 : rowDiffers(shown, r);
    if (differs) out += bestRow(shown, r, pen);
  }
  shown.cursorRow = pen.row;
  shown.cursorCol = pen.col;
  shown.pendingWrap = pen.pendingWrap;
  shown.held = pen.held;
  return out;
}

// Where the end of row r is one erase: the first column of its last stretch
// of equal erasable cells; past the row when it has none or cannot.
int Writer::tailOf(const DrawnCell* want) const {
  const int w = w_;
  const DrawnCell& end = want[w - 1];
  if (!caps_.erasesInCurrentBackground || !caps_.eraseLine || !end.blank || end.defaultBackground ||
      !tailReachesMargin(end)) {
    return w + 1;
  }
  int t = w;
  while (t > 1 && want[t - 2] == end) --t;
  return t;
}

void Writer::findStretches(const ShownFrame& shown, int r, std::vector<Stretch>& out) const {
  const int w = w_;
  const std::size_t at = CellIndex(r, 1, w);
  const DrawnCell* want = &want_[at];
  const int tail = tailOf(want);
  const auto changed = [&](int c) { return !ShowsSame(shown.cells[at + Count(c - 1)], want[c - 1]); };
  for (int c = 1; c <= w; ++c) {
    if (!changed(c)) continue;
    Stretch s;
    s.row = r;
    s.first = c;
    s.needs.take(want[c - 1]);
    while (c < w && c + 1 != tail) {
      if (changed(c + 1)) {
        if (!s.needs.take(want[c])) break;
        ++c;
        continue;
      }
      // Unchanged cells before the next changed one, written again where
      // that costs less than moving over them.
      Needs through = s.needs;
      std::size_t again = 0;
      int g = c + 1;
      while (g < w && g + 1 != tail && !changed(g) && through.take(want[g - 1])) {
        const DrawnCell& d = want[g - 1];
        again += d.text.size() + (d.acs ? caps_.enterAcs.size() + caps_.exitAcs.size() : 0);
        ++g;
      }
      if (!changed(g) || !through.take(want[g - 1]) || again > CsiOf(g - c - 1, 'C').size()) break;
      s.needs = through;
      c = g;
    }
    s.last = c;
    s.toEnd = s.first >= tail;
    out.push_back(s);
  }
}

// A stretch's own bytes, written at the pen (standing at its first cell
// with its look in effect): one erase of the rest of the row, an erase of its
// blanks, or its characters (repeated where shorter). `cells`: what the
// terminal shows from column 1, told what the stretch leaves; none while
// only the bytes are counted.
void Writer::stretchBody(const Stretch& s, Pen& pen, DrawnCell* cells, ShownFrame::Margin* margin,
                         std::string& out) const {
  const int w = w_;
  const DrawnCell* want = &want_[CellIndex(s.row, 1, w)];
  const int k = s.last - s.first + 1;
  const auto erased = [&](int from, int to) {
    if (cells != nullptr) std::fill(cells + from - 1, cells + to, ErasedCell(&*pen.held, true));
  };
  if (s.toEnd) {
    out += "\x1b[K";
    erased(s.first, w);
    erasedToRowEnd(margin, s.row, pen.held);
    return;
  }
  if (!s.needs.foregroundShows && caps_.erasesInCurrentBackground && caps_.eraseChars) {
    const std::string erase = CsiOf(k, 'X');
    if (erase.size() < Count(k)) {
      out += erase;
      erased(s.first, s.last);
      return;
    }
  }
  for (int c = s.first; c <= s.last;) {
    int same = 1;
    while (c + same <= s.last && want[c + same - 1] == want[c - 1]) ++same;
    for (int left = same; left > 0;) {
      const int written = equalCells(want[c - 1], c, left, pen, cells, out);
      c += written;
      left -= written;
    }
  }
}

// Up to `same` equal cells from column c, written at the pen: shades in the
// alternate set, a character repeated, or the first alone. How many were
// written.
int Writer::equalCells(const DrawnCell& cell, int c, int same, Pen& pen, DrawnCell* cells, std::string& out) const {
  const int tc = termCol(c);
  if (same > 1 && shadesInAcs(cell, same)) {
    shadeRun(out, pen, tc, same, cell);
    if (cells != nullptr) std::fill(cells + c - 1, cells + c - 1 + same, cell);
    return same;
  }
  const DrawnCell shows = put(out, pen, cell);
  if (cells != nullptr) cells[c - 1] = shows;
  // As in a row: a repeat is never left one short of the last column.
  if (tc + same == termCols_) --same;
  if (!caps_.repeatChar || !Repeat(out, pen, termCols_, tc, same, shows)) return 1;
  if (cells != nullptr) std::fill(cells + c, cells + c + same - 1, shows);
  return same;
}

// True where `count` medium shades are shorter in the alternate set than as
// text (and than repeated) on a terminal whose alternate checkerboard is
// the same character.
bool Writer::shadesInAcs(const DrawnCell& shade, int count) const {
  if (!caps_.acsShadeIsText || shade.acs || !shade.evenShade || shade.text != kMediumShadeUtf8) return false;
  const std::size_t acs = caps_.enterAcs.size() + Count(count) + caps_.exitAcs.size();
  const std::size_t text = shade.text.size() * Count(count);
  const std::size_t repeated = caps_.repeatChar ? shade.text.size() + CsiOf(count - 1, 'b').size() : text;
  return acs < std::min(text, repeated);
}

// The k shades from column c in the alternate set, the pen standing at c.
void Writer::shadeRun(std::string& out, Pen& pen, int c, int k, const DrawnCell& shade) const {
  sgrFor(out, pen, shade);
  out += caps_.enterAcs;
  out.append(Count(k), caps_.acsShade);
  out += caps_.exitAcs;
  Advance(pen, c, k, termCols_);
}

// Moves to the stretch, sets its look and writes it; a stretch to the row's
// end takes the rest of its row with it.
void Writer::paint(ShownFrame* shown, Pen& pen, Stretch& s, std::vector<Stretch>& all, std::string& out) const {
  out += Motion(pen, termRow(s.row), termCol(s.first), caps_);
  pen.row = termRow(s.row);
  pen.col = termCol(s.first);
  pen.pendingWrap = false;
  const DrawnCell& first = want_[CellIndex(s.row, s.first, w_)];
  AppendSgrChange(out, pen.held, s.needs.from(pen.held, first), s.needs.foregroundShows);
  stretchBody(s, pen, shown != nullptr ? &shown->cells[CellIndex(s.row, 1, w_)] : nullptr,
              shown != nullptr ? &shown->margin : nullptr, out);
  s.done = true;
  if (!s.toEnd) return;
  for (Stretch& o : all) {
    if (o.row == s.row && o.first > s.first) o.done = true;
  }
}

// The changed cells stretch by stretch: after each, the next in reading
// order, unless another (anywhere on the screen) costs less to move to and
// set the look of. The stretches are found in the rows that `rowsChanged`
// names, or that differ.
std::vector<Stretch> Writer::stretchesOf(const ShownFrame& shown, const std::vector<char>* rowsChanged) const {
  std::vector<Stretch> stretches;
  for (int r = 1; r <= h_; ++r) {
    const bool differs = rowsChanged != nullptr ? (*rowsChanged)[Count(r)] != 0 : rowDiffers(shown, r);
    if (differs) findStretches(shown, r, stretches);
  }
  return stretches;
}

// What setting the look of each stretch costs from the look in effect:
// worked out once for each distinct look a step, where something is in
// effect (else for each stretch, as the look set then depends on it).
class LookCosts {
 public:
  explicit LookCosts(const std::vector<Stretch>& stretches) : lookOf_(stretches.size()) {
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      std::size_t k = 0;
      while (k < looks_.size() && !(looks_[k] == stretches[i].needs)) ++k;
      if (k == looks_.size()) looks_.push_back(stretches[i].needs);
      lookOf_[i] = k;
    }
  }
  void newStep() { costs_.assign(looks_.size(), kNotKnown); }
  // `set`: the bytes that set stretch i's look, where not known yet.
  template <typename Set>
  std::size_t of(std::size_t i, bool held, Set set) {
    if (!held) return set(i);
    std::size_t& cost = costs_[lookOf_[i]];
    if (cost == kNotKnown) cost = set(i);
    return cost;
  }

 private:
  static constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);
  std::vector<Needs> looks_;
  std::vector<std::size_t> lookOf_;
  std::vector<std::size_t> costs_;
};

// The stretch to paint next from the pen: the next in reading order, or a
// later one that costs less to move to and set the look of.
std::size_t Writer::nextStretch(const Pen& pen, const std::vector<Stretch>& stretches, std::size_t next,
                                LookCosts& costs) const {
  const int w = w_;
  const auto set = [&](std::size_t i) {
    const Stretch& o = stretches[i];
    if (pen.held && o.needs.metBy(*pen.held)) return std::size_t{0};
    std::optional<Look> h = pen.held;
    return SgrChange(h, o.needs.from(pen.held, want_[CellIndex(o.row, o.first, w)]), true).size();
  };
  costs.newStep();
  std::size_t best = next;
  const Stretch& n = stretches[next];
  std::size_t bestCost =
      MotionSize(pen, termRow(n.row), termCol(n.first), caps_) + costs.of(next, pen.held.has_value(), set);
  for (std::size_t i = next + 1; i < stretches.size() && bestCost > 0; ++i) {
    const Stretch& o = stretches[i];
    if (o.done) continue;
    const std::size_t look = costs.of(i, pen.held.has_value(), set);
    if (look >= bestCost) continue;
    const std::size_t cost = look + MotionSize(pen, termRow(o.row), termCol(o.first), caps_);
    if (cost < bestCost) best = i, bestCost = cost;
  }
  return best;
}

// The stretches painted one after another, each chosen by nextStretch, or
// in `order` where a first pass (only the bytes made) has found it already.
// `commit`: the shown frame is told what they leave; *held is what they
// leave in effect.
std::string Writer::byLooks(ShownFrame& shown, std::vector<Stretch> stretches, std::vector<std::size_t>& order,
                            bool commit, std::optional<Look>* held) const {
  std::string out;
  Pen pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, shown.held};
  ShownFrame* cells = commit ? &shown : nullptr;
  if (order.empty()) {
    LookCosts costs(stretches);
    for (std::size_t next = 0;;) {
      while (next < stretches.size() && stretches[next].done) ++next;
      if (next == stretches.size()) break;
      const std::size_t i = nextStretch(pen, stretches, next, costs);
      order.push_back(i);
      paint(cells, pen, stretches[i], stretches, out);
    }
  } else {
    for (const std::size_t i : order) {
      if (!stretches[i].done) paint(cells, pen, stretches[i], stretches, out);
    }
  }
  if (held != nullptr) *held = pen.held;
  if (commit) {
    shown.cursorRow = pen.row;
    shown.cursorCol = pen.col;
    shown.pendingWrap = pen.pendingWrap;
    shown.held = pen.held;
  }
  return out;
}

// The cursor, the attributes and rows top to bottom of a shown frame (as a
// frame of those rows alone), and the same put back.
ShownFrame Unwritten(const ShownFrame& shown, int top, int bottom) {
  ShownFrame kept;
  kept.cursorRow = shown.cursorRow;
  kept.cursorCol = shown.cursorCol;
  kept.pendingWrap = shown.pendingWrap;
  kept.held = shown.held;
  kept.margin = shown.margin;
  const auto at = [&](int r) {
    return shown.cells.begin() + static_cast<std::ptrdiff_t>(CellIndex(r, 1, shown.areaCols));
  };
  kept.cells.assign(at(top), at(bottom + 1));
  return kept;
}

void PutBack(ShownFrame& shown, const ShownFrame& kept, int top) {
  shown.cursorRow = kept.cursorRow;
  shown.cursorCol = kept.cursorCol;
  shown.pendingWrap = kept.pendingWrap;
  shown.held = kept.held;
  shown.margin = kept.margin;
  std::copy(kept.cells.begin(), kept.cells.end(),
            shown.cells.begin() + static_cast<std::ptrdiff_t>(CellIndex(top, 1, shown.areaCols)));
}

// What the attributes a frame leaves in effect cost the next key typed at
// the cursor: the change to the look of the text it follows (the cell left
// of it, where there is one).
std::size_t Writer::typingCost(std::optional<Look> held) const {
  if (typedLook_ == nullptr) return 0;
  return SgrChange(held, typedLook_->look, !typedLook_->blank).size();
}

// The changed rows in the shorter of the two orders: row by row, or stretch
// by stretch by looks.
std::string Writer::bestBody(ShownFrame& shown, const std::vector<char>* rowsChanged) const {
  std::vector<Stretch> stretches = stretchesOf(shown, rowsChanged);
  if (stretches.size() < 2) return body(shown, rowsChanged);
  std::optional<Look> looksLeave;
  std::vector<std::size_t> order;
  const std::size_t looks = byLooks(shown, stretches, order, false, &looksLeave).size() + typingCost(looksLeave);
  // The rows' way is written into the shown frame: the rows it changes are
  // kept, to be put back should the other way be shorter.
  const ShownFrame before = Unwritten(shown, stretches.front().row, stretches.back().row);
  std::string rows = body(shown, rowsChanged);
  if (looks >= rows.size() + typingCost(shown.held)) return rows;
  PutBack(shown, before, stretches.front().row);
  return byLooks(shown, std::move(stretches), order, true, nullptr);
}

std::string Writer::clearTo(ShownFrame& shown, const DrawnCell* background) const {
  std::string out;
  DrawnCell erased;
  if (background != nullptr && caps_.erasesInCurrentBackground) {
    Pen pen{0, 0, false, shown.held};
    sgrFor(out, pen, *background);
    shown.held = pen.held;
    erased = ErasedCell(&*shown.held, true);
  } else {
    out += "\x1b[0m";
    shown.held.reset();
    erased = ErasedCell(nullptr, false);
  }
  out += caps_.clearScreen;
  std::fill(shown.cells.begin(), shown.cells.end(), erased);
  ShownFrame::Margin& m = shown.margin;
  m.above = m.below = erased;
  m.left.fill(erased);
  m.right.fill(erased);
  shown.cursorRow = shown.cursorCol = 1;
  shown.pendingWrap = false;
  return out;
}

// The background of most wanted blanks: what a clear had best leave.
const DrawnCell* Writer::commonestBackground() const {
  std::vector<std::pair<const DrawnCell*, std::size_t>> blanks;
  const auto count = [&](const DrawnCell& d, std::size_t n) {
    if (!d.blank || n == 0) return;
    auto it = std::find_if(blanks.begin(), blanks.end(), [&](const auto& b) { return b.first->look.bg == d.look.bg; });
    if (it == blanks.end()) {
      blanks.emplace_back(&d, n);
    } else {
      it->second += n;
    }
  };
  count(marginWant_, marginCells_);
  for (const DrawnCell& d : want_) count(d, 1);
  const auto commonest =
      std::max_element(blanks.begin(), blanks.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return commonest != blanks.end() ? commonest->first : nullptr;
}

// The rows to scroll where the picture is what the terminal shows moved up
// by whole rows: the area's rows (the whole terminal where the area is as
// tall as it, else a region of them) and the distance that leave the most
// rows already right, when that is more than staying.
std::optional<Scroll> Writer::findScroll(const ShownFrame& shown) const {
  if (!caps_.scrollUp && !caps_.indexLineFeed) return std::nullopt;
  // A scroll saves at most the rows that differ now: it must save two.
  if (std::count(rowChanged_.begin(), rowChanged_.end(), 1) < 2) return std::nullopt;
  const bool wholeHeight = top_ == 0 && h_ == termRows_;
  if (!wholeHeight && !caps_.scrollRegion) return std::nullopt;
  const Scroll region{termRow(1), termRow(h_), 0};
  std::vector<std::uint64_t> have(Count(h_) + 1), want(Count(h_) + 1);
  for (int r = 1; r <= h_; ++r) {
    have[Count(r)] = RowKey(shown.cells, CellIndex(r, 1, w_), w_);
    want[Count(r)] = RowKey(want_, CellIndex(r, 1, w_), w_);
  }
  std::optional<Scroll> best;
  int bestGain = 1;  // a scroll must save more than one row
  int staying = 0;
  for (int r = 1; r <= h_; ++r) staying += have[Count(r)] == want[Count(r)] ? 1 : 0;
  for (int by = 1; by < h_ - 1; ++by) {
    int moved = 0;
    for (int r = 1; r + by <= h_; ++r) moved += have[Count(r + by)] == want[Count(r)] ? 1 : 0;
    if (moved - staying > bestGain) {
      bestGain = moved - staying;
      best = Scroll{region.top, region.bottom, by};
    }
  }
  return best;
}

// What the last cell of a terminal row is to show: the margin's, where the
// area stops short of the terminal's last column.
const DrawnCell& Writer::rowEndWanted(int row) const {
  return rightMargin_ ? marginWant_ : want_[CellIndex(row, w_, w_)];
}

std::string Writer::scroll(ShownFrame& shown, const Scroll& s) const {
  std::string out;
  const bool region = s.top != 1 || s.bottom != shown.rows;
  // What the rows brought in show: the background in effect (bce), else
  // the terminal's own one, which a reset makes sure of in every emulator.
  if (caps_.erasesInCurrentBackground) {
    const DrawnCell& bottom = rowEndWanted(s.bottom - top_);
    if (bottom.blank && !bottom.defaultBackground) {
      Pen pen{0, 0, false, shown.held};
      sgrFor(out, pen, bottom);
      shown.held = pen.held;
    }
  }
  if (!shown.held || !caps_.erasesInCurrentBackground) {
    out += "\x1b[0m";
    shown.held.reset();
  }
  if (region) {
    out += "\x1b[" + std::to_string(s.top) + ';' + std::to_string(s.bottom) + 'r';
    shown.cursorRow = 0;  // setting the margins homes the cursor
  } else if (!shown.fullMargins) {
    out += "\x1b[r";  // whatever margins someone else left
    shown.cursorRow = 0;
  }
  // Line feeds on the region's last row, or a counted scroll (which leaves
  // the cursor where it is).
  const Pen pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, shown.held};
  const int col = pen.pendingWrap || pen.col == 0 ? 1 : pen.col;
  std::string byLineFeed = Motion(pen, s.bottom, col, caps_);
  byLineFeed += std::string(Count(s.by), '\n');
  const std::string byCount = CsiOf(s.by, 'S');
  if (caps_.indexLineFeed && (!caps_.scrollUp || byLineFeed.size() < byCount.size())) {
    out += byLineFeed;
    shown.cursorRow = s.bottom;
    shown.cursorCol = col;
  } else {
    out += byCount;
  }
  if (region) {
    out += "\x1b[r";
    shown.cursorRow = 0;
  }
  shown.fullMargins = true;
  // The area's rows move, and with them what the margin shows beside them.
  const DrawnCell erased = ErasedCell(shown.held ? &*shown.held : nullptr, caps_.erasesInCurrentBackground);
  const int top = s.top - top_, bottom = s.bottom - top_;
  const auto rowAt = [&](int r) { return shown.cells.begin() + static_cast<std::ptrdiff_t>(CellIndex(r, 1, w_)); };
  std::copy(rowAt(top + s.by), rowAt(bottom + 1), rowAt(top));
  std::fill(rowAt(bottom - s.by + 1), rowAt(bottom + 1), erased);
  ShownFrame::Margin& m = shown.margin;
  for (int r = top; r <= bottom; ++r) {
    const bool in = r + s.by <= bottom;
    m.left[Count(r - 1)] = in ? m.left[Count(r + s.by - 1)] : erased;
    m.right[Count(r - 1)] = in ? m.right[Count(r + s.by - 1)] : erased;
  }
  if (shown.cursorRow == 0) shown.cursorCol = 0;
  shown.pendingWrap = false;
  return out;
}

// True where the margin shows what it is to: every part of it there is.
bool Writer::marginShows(const ShownFrame& shown) const {
  if (marginCells_ == 0) return true;
  const ShownFrame::Margin& m = shown.margin;
  if (top_ > 0 && !ShowsSame(m.above, marginWant_)) return false;
  if (top_ + h_ < termRows_ && !ShowsSame(m.below, marginWant_)) return false;
  for (int r = 1; r <= h_; ++r) {
    if (left_ > 0 && !ShowsSame(m.left[Count(r - 1)], marginWant_)) return false;
    if (rightMargin_ && !ShowsSame(m.right[Count(r - 1)], marginWant_)) return false;
  }
  return true;
}

// The parts of the margin that do not show what they are to, painted: each
// row's part an erase where the terminal erases in the colour set (to the
// row's end, or counted), else blanks written out (repeated where it can).
// Blanks are written only where the margin is small enough (the margin is
// what the clear leaves where not): so its bytes never grow past a bound.
void Writer::marginRow(std::string& out, Pen& pen, int row, int col, int count) const {
  out += Motion(pen, row, col, caps_);
  pen.row = row;
  pen.col = col;
  pen.pendingWrap = false;
  if (marginWant_.defaultBackground) {
    if (pen.held) out += "\x1b[0m";
    pen.held.reset();
  } else {
    sgrFor(out, pen, marginWant_);
  }
  const bool erase = caps_.erasesInCurrentBackground || marginWant_.defaultBackground;
  if (erase && col + count - 1 == termCols_ && caps_.eraseLine) {
    out += "\x1b[K";
    return;
  }
  if (erase && caps_.eraseChars) {
    Csi(out, count, 'X');
    return;
  }
  out += ' ';
  int left = count - 1;
  // As in a row: a repeat is never left one short of the last column.
  if (left > 1 && caps_.repeatChar && col + count != termCols_) {
    Csi(out, left, 'b');
    left = 0;
  }
  out.append(Count(left), ' ');
  Advance(pen, col, count, termCols_);
}

std::string Writer::paintMargin(ShownFrame& shown) const {
  if (marginShows(shown)) return {};
  std::string out;
  Pen pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, shown.held};
  const auto paintRow = [&](int row, int col, int count) { marginRow(out, pen, row, col, count); };
  ShownFrame::Margin& m = shown.margin;
  const auto band = [&](DrawnCell& part, int from, int to) {
    if (from > to || ShowsSame(part, marginWant_)) return;
    for (int row = from; row <= to; ++row) paintRow(row, 1, termCols_);
    part = marginWant_;
  };
  band(m.above, 1, top_);
  for (int r = 1; r <= h_; ++r) {
    DrawnCell& l = m.left[Count(r - 1)];
    if (left_ > 0 && !ShowsSame(l, marginWant_)) {
      paintRow(termRow(r), 1, left_);
      l = marginWant_;
    }
    DrawnCell& rt = m.right[Count(r - 1)];
    if (rightMargin_ && !ShowsSame(rt, marginWant_)) {
      paintRow(termRow(r), termCol(w_) + 1, termCols_ - termCol(w_));
      rt = marginWant_;
    }
  }
  band(m.below, top_ + h_ + 1, termRows_);
  shown.cursorRow = pen.row;
  shown.cursorCol = pen.col;
  shown.pendingWrap = pen.pendingWrap;
  shown.held = pen.held;
  return out;
}

// An erase to the row's end from the area leaves the margin right of it as
// the margin is to be: where there is none, or it is to show that blank.
bool Writer::tailReachesMargin(const DrawnCell& end) const {
  return !rightMargin_ || (end.blank && !marginWant_.defaultBackground && end.look.bg == marginWant_.look.bg);
}

void Writer::erasedToRowEnd(ShownFrame::Margin* margin, int row, const std::optional<Look>& held) const {
  if (margin != nullptr && rightMargin_) margin->right[Count(row - 1)] = ErasedCell(held ? &*held : nullptr, true);
}

// The cells' bytes: the changes alone, after a clear, or after a scroll,
// whichever is shortest; *cleared when the screen was cleared or scrolled.
std::string Writer::cellsOf(ShownFrame& shown, bool* cleared) const {
  const std::size_t known = known_, differ = differ_;
  *cleared = false;
  if (known == 0) {
    *cleared = true;
    std::string frame = clearTo(shown, commonestBackground());
    frame += paintMargin(shown);
    return frame + bestBody(shown);
  }
  if (differ == 0 && marginShows(shown)) return {};
  // Other ways than the changes alone: a clear first where much changes, a
  // scroll where the picture moved up.
  std::optional<ShownFrame> alternative;
  std::string frame;
  if (differ * 4 >= want_.size() + marginCells_) {
    alternative = shown;
    frame = clearTo(*alternative, commonestBackground());
    frame += paintMargin(*alternative);
    frame += bestBody(*alternative);
  }
  if (const std::optional<Scroll> s = findScroll(shown)) {
    ShownFrame scrolled = shown;
    std::string byScroll = scroll(scrolled, *s);
    byScroll += paintMargin(scrolled);
    byScroll += bestBody(scrolled);
    if (!alternative || byScroll.size() < frame.size()) {
      frame = std::move(byScroll);
      alternative = std::move(scrolled);
    }
  }
  std::string direct = paintMargin(shown);
  direct += bestBody(shown, &rowChanged_);
  if (!alternative || direct.size() <= frame.size()) return direct;
  shown = std::move(*alternative);
  *cleared = true;
  return frame;
}

// The shortest bytes that show a hidden cursor: once the entry's whole
// cnorm has been sent, its last part alone where the rest stays in effect.
std::string Writer::showCursor(const ShownFrame& shown) const {
  if (caps_.showCursorTail && shown.cursorNormal) return std::string(kShowCursor);
  return caps_.showCursor;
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
    if (!visible) out += showCursor(shown);
  } else if (!visible || shape != shown.cursorShape) {
    // Without Ss the two shapes are the normal and the very visible cursor;
    // the very visible one need not show a hidden cursor by itself.
    const bool veryVisible = block && !caps_.veryVisibleCursor.empty();
    if (!visible || !veryVisible) out += showCursor(shown);
    if (veryVisible) out += caps_.veryVisibleCursor;
  }
  shown.cursorNormal = shown.cursorNormal || !visible;
  shown.cursorShape = shape;
  shown.cursor = ShownFrame::Cursor::kShown;
}

// A cursor on show would be seen travelling while cells are written, unless
// they are all on its own row and it stays there (typing).
bool Writer::typing(int cursorRowBefore, const ScreenState& next, bool cleared) const {
  const int cursorRowAfter = next.cursorRow + setup_.originRow;
  return !cleared && marginClean_ && next.cursorVisible && firstChangedRow_ == lastChangedRow_ &&
         firstChangedRow_ == cursorRowBefore && cursorRowAfter == cursorRowBefore;
}

// The sets of tools tried on each row: none, all the terminal has, and all
// but the erase of runs (which can cost a move on).
std::vector<RowTools> ToolSets(const TerminalCapabilities& caps) {
  const bool erase = caps.erasesInCurrentBackground;
  const RowTools all{erase && caps.eraseLine, erase && caps.eraseChars, caps.repeatChar};
  RowTools noRuns = all;
  noRuns.eraseRuns = false;
  std::vector<RowTools> sets = {RowTools{}};
  const auto any = [](const RowTools& t) { return t.eraseTail || t.eraseRuns || t.repeat; };
  if (any(all)) sets.push_back(all);
  if (all.eraseRuns && any(noRuns)) sets.push_back(noRuns);
  return sets;
}

// How the terminal compares with what is wanted: in every row, or where
// the area showed the last picture whole, only in the rows whose picture
// changed (the others show it still).
void Writer::compare(const ShownFrame& shown) {
  known_ = differ_ = 0;
  rowChanged_.assign(Count(h_) + 1, 0);
  firstChangedRow_ = lastChangedRow_ = 0;
  if (!all_) known_ = shown.cells.size();
  for (int r = 1; r <= h_; ++r) {
    if (pictureChanged_[Count(r)] == 0) continue;
    for (std::size_t i = CellIndex(r, 1, w_); i < CellIndex(r + 1, 1, w_); ++i) {
      if (all_) known_ += shown.cells[i].known ? 1 : 0;
      if (ShowsSame(shown.cells[i], want_[i])) continue;
      ++differ_;
      rowChanged_[Count(r)] = 1;
    }
    if (rowChanged_[Count(r)] == 0) continue;
    if (firstChangedRow_ == 0) firstChangedRow_ = termRow(r);
    lastChangedRow_ = termRow(r);
  }
  marginClean_ = marginShows(shown);
}

// The area at the setup's origin, as much of it as the terminal holds, and
// what the margin around it is to show: black, unless the terminal erases
// only in its own default background and the margin is too large to write
// out blank by blank (then what a clear leaves).
void Writer::placeArea(ShownFrame& shown) {
  termRows_ = shown.rows;
  termCols_ = shown.cols;
  const int areaRows = std::clamp(termRows_ - setup_.originRow, 0, kMode12Rows);
  const int areaCols = std::clamp(termCols_ - setup_.originCol, 0, kColumns);
  if (shown.top != setup_.originRow || shown.left != setup_.originCol || shown.areaRows != areaRows ||
      shown.areaCols != areaCols) {
    shown.top = setup_.originRow;
    shown.left = setup_.originCol;
    shown.areaRows = areaRows;
    shown.areaCols = areaCols;
    shown.place();
  }
  h_ = areaRows;
  w_ = areaCols;
  top_ = setup_.originRow;
  left_ = setup_.originCol;
  rightMargin_ = left_ + w_ < termCols_;
  marginCells_ = Count(std::max(termRows_, 0)) * Count(std::max(termCols_, 0)) - Count(h_) * Count(w_);
  marginWant_ = BlackCell(setup_.depth);
  if (!caps_.erasesInCurrentBackground && marginCells_ > kMostMarginBlanks) marginWant_ = ErasedCell(nullptr, false);
}

std::string Writer::run(ShownFrame& shown, const ScreenState& next) {
  placeArea(shown);
  changedRows(shown, next);
  wanted(shown, next);
  toolSets_ = ToolSets(caps_);
  compare(shown);
  typedLook_ = nullptr;
  const int pictureRows = std::min(next.rows, h_);
  if (next.cursorVisible && next.cursorRow >= 1 && next.cursorRow <= pictureRows) {
    const int col = std::clamp(next.shownCursorCol() + left_ - 1, 1, termCols_) - left_;
    typedLook_ = col >= 1 && col <= w_ ? &want_[CellIndex(next.cursorRow, col, w_)] : &marginWant_;
  }
  const int cursorRowBefore = shown.cursorRow;
  bool cleared = false;
  const std::string frame = cellsOf(shown, &cleared);
  std::string out;
  // With synchronized output the terminal shows the frame whole: the cursor
  // need not be hidden meanwhile.
  if (!frame.empty() && !setup_.synchronizedOutput && shown.cursor != ShownFrame::Cursor::kHidden &&
      !typing(cursorRowBefore, next, cleared)) {
    out += caps_.hideCursor;
    shown.cursor = ShownFrame::Cursor::kHidden;
  }
  out += frame;
  cursor(out, shown, next);
  // The area shows this picture whole now.
  shown.drawn = next.cells;
  shown.drawnRows = std::clamp(next.rows, 1, kMode12Rows);
  shown.drawnKey = drawnKey_;
  if (setup_.synchronizedOutput && !out.empty()) return std::string(kFrameBegin) + out + std::string(kFrameEnd);
  return out;
}

}  // namespace

void ShownFrame::place() {
  cells.assign(Count(std::max(areaRows, 0)) * Count(std::max(areaCols, 0)), DrawnCell{});
  margin = Margin{};
  drawnRows = 0;
}

void ShownFrame::forget(int termRows, int termCols) {
  rows = termRows;
  cols = termCols;
  top = left = -1;
  areaRows = areaCols = 0;
  cells.clear();
  margin = Margin{};
  drawnRows = 0;
  cursorRow = cursorCol = 0;
  pendingWrap = false;
  held.reset();
  cursor = Cursor::kUnknown;
  cursorShape = -1;
  cursorNormal = false;
  fullMargins = false;
}

Origin PictureOrigin(int termRows, int termCols) {
  return Origin{std::max(0, (termRows - kMode12Rows) / 2), std::max(0, (termCols - kColumns) / 2)};
}

std::string WriteFrame(ShownFrame& shown, const ScreenState& next, const FrameSetup& setup) {
  // The wanted cells' room is the shown frame's, kept from one frame to the
  // next; out of it meanwhile, so that copies of the frame leave it behind.
  std::vector<DrawnCell> want = std::move(shown.room);
  std::string bytes = Writer(setup, want).run(shown, next);
  shown.room = std::move(want);
  return bytes;
}

}  // namespace nuvo
