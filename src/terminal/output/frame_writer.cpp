#include "terminal/output/frame_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "terminal/output/cell_runs.h"
#include "terminal/output/cursor_motion.h"
#include "terminal/output/row_painter.h"
#include "terminal/output/stretch_painter.h"

namespace nuvo {
namespace {

constexpr int kDecscusrBlock = 2;
constexpr int kDecscusrUnderline = 4;
// The most margin cells written out as blanks, where the terminal does not
// erase in the colour set (a window of about 500 x 500).
constexpr std::size_t kMostMarginBlanks = std::size_t{1} << 18;
// The table of looks: its slots (a power of two), and the most taken
// before it is emptied (so that a free slot is always near).
constexpr std::size_t kLookSlots = 4096;
constexpr std::size_t kMostLooksKept = kLookSlots / 4 * 3;
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";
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
  // A cell's text is a character of a few bytes: they are the key.
  std::uint64_t k = (d.text.key() * 0x9E3779B97F4A7C15ULL) ^ (d.acs ? 5U : 0U);
  k ^= d.look.blink ? 11U << 24 : 0U;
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

// One frame: what the area and the margin are to show, which way to get
// there (the changes alone, a clear first, a scroll first; row by row or
// stretch by stretch) and the cursor.
class Writer {
 public:
  Writer(const FrameSetup& setup, std::vector<DrawnCell>& want, ShownFrame::Looks& looks)
      : setup_(setup),
        caps_(setup.caps),
        want_(want),
        looks_(looks),
        runs_(setup, want),
        rows_(runs_, toolSets_),
        stretches_(runs_) {}

  std::string run(ShownFrame& shown, const ScreenState& next);

 private:
  void placeArea(ShownFrame& shown);
  void changedRows(const ShownFrame& shown, const ScreenState& next);
  void wanted(const ShownFrame& shown, const ScreenState& next);
  const DrawnCell& lookOf(const Cell& cell);
  void compare(const ShownFrame& shown);
  void rowKeys(const ShownFrame& shown);
  const DrawnCell* commonestBackground() const;
  std::string cellsOf(ShownFrame& shown, bool* cleared) const;
  // The changed cells in the shorter of the painters' ways. Past `most`
  // bytes the way is left unfinished: the bytes and the shown frame are
  // then only good to be thrown away.
  std::string bestBody(ShownFrame& shown, const std::vector<char>* rowsChanged = nullptr,
                       std::size_t most = static_cast<std::size_t>(-1)) const;
  std::size_t typingCost(std::optional<Look> held) const;
  std::string clearTo(ShownFrame& shown, const DrawnCell* background) const;
  std::optional<Scroll> findScroll(const ShownFrame& shown) const;
  std::string scroll(ShownFrame& shown, const Scroll& s) const;
  const DrawnCell& rowEndWanted(int row) const;
  std::string paintMargin(ShownFrame& shown) const;
  // One row's part of the margin, `count` cells from terminal column col.
  void marginRow(std::string& out, Pen& pen, int row, int col, int count) const;
  bool marginShows(const ShownFrame& shown) const;
  std::string showCursor(const ShownFrame& shown) const;
  void cursor(std::string& out, ShownFrame& shown, const ScreenState& next) const;
  bool typing(int cursorRowBefore, const ScreenState& next, bool cleared) const;
  int termRow(int row) const { return row + top_; }
  int termCol(int col) const { return col + left_; }

  const FrameSetup& setup_;
  const TerminalCapabilities& caps_;
  std::vector<DrawnCell>& want_;  // what every cell of the area is to show
  ShownFrame::Looks& looks_;  // console cells as terminal cells
  std::vector<RowTools> toolSets_;
  CellRuns runs_;
  RowPainter rows_;
  StretchPainter stretches_;
  // The area: its size, where it stands, and the terminal's size.
  int h_ = 0;
  int w_ = 0;
  int top_ = 0;
  int left_ = 0;
  int termRows_ = 0;
  int termCols_ = 0;
  bool rightMargin_ = false;  // the area ends before the terminal's last column
  std::size_t marginCells_ = 0;
  DrawnCell marginWant_;  // what every cell of the margin is to show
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
  // The keys of the wanted rows; those of the rows shown are the last
  // frame's where the shown frame knows them.
  std::array<std::uint64_t, kMode12Rows + 1> wantKeys_{};
  bool shownKeysKnown_ = false;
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

// A console cell as a number, never 0.
std::uint32_t LookKey(const Cell& c) {
  return 0x80000000U | c.ch | (std::uint32_t{c.fg} << 8) | (std::uint32_t{c.bg} << 16) | (c.blink ? 1U << 24 : 0U);
}

// The terminal cell for a console cell: from the table, or made and put
// there (the table emptied first when full enough).
const DrawnCell& Writer::lookOf(const Cell& cell) {
  std::vector<std::pair<std::uint32_t, DrawnCell>>& slots = looks_.slots;
  if (looks_.taken >= kMostLooksKept) {
    slots.assign(kLookSlots, {});
    looks_.taken = 0;
  }
  const std::uint32_t key = LookKey(cell);
  std::size_t i = ((key * 0x9E3779B1U) >> 20) & (kLookSlots - 1);
  while (slots[i].first != key) {
    if (slots[i].first == 0) {
      slots[i] = {key, DrawCell(cell, setup_.depth, setup_.utf8, caps_, setup_.latin1)};
      ++looks_.taken;
      break;
    }
    i = (i + 1) & (kLookSlots - 1);
  }
  return slots[i].second;
}

void Writer::wanted(const ShownFrame& shown, const ScreenState& next) {
  if (all_) want_.assign(shown.cells.size(), BlackCell(setup_.depth));
  // A picture has few distinct cells, mostly in runs: each is turned into
  // its look once, and kept in a table for the next frames while the setup
  // stays.
  if (shown.drawnKey != drawnKey_ || looks_.slots.size() != kLookSlots) {
    looks_.slots.assign(kLookSlots, {});
    looks_.taken = 0;
  }
  const Cell* last = nullptr;
  const DrawnCell* look = nullptr;
  const int rows = std::min(std::clamp(next.rows, 1, kMode12Rows), h_);
  const int cols = std::min(kColumns, w_);
  for (int r = 1; r <= rows; ++r) {
    if (pictureChanged_[Count(r)] == 0) continue;
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = next.at(r, c);
      if (last == nullptr || !(*last == cell)) {
        look = &lookOf(cell);
        last = &cell;
      }
      want_[CellIndex(r, c, w_)] = *look;
    }
  }
}

// What the attributes a frame leaves in effect cost the next key typed at
// the cursor: the change to the look of the text it follows (the cell left
// of it, where there is one).
std::size_t Writer::typingCost(std::optional<Look> held) const {
  if (typedLook_ == nullptr) return 0;
  return SgrChangeSize(held, typedLook_->look, !typedLook_->blank);
}

// The changed rows in the shorter of the two orders: row by row, or stretch
// by stretch by looks.
std::string Writer::bestBody(ShownFrame& shown, const std::vector<char>* rowsChanged, std::size_t most) const {
  using Painter = FrameSetup::Painter;
  // The rows that differ, found once for both painters where not known.
  std::vector<char> differing;
  if (rowsChanged == nullptr) {
    differing.assign(Count(h_) + 1, 0);
    for (int r = 1; r <= h_; ++r) differing[Count(r)] = runs_.rowShows(shown, r, r) ? 0 : 1;
    rowsChanged = &differing;
  }
  if (setup_.painter == Painter::kRows) return rows_.body(shown, rowsChanged, most);
  std::vector<Stretch> stretches = stretches_.find(shown, rowsChanged);
  if (setup_.painter == Painter::kStretches) {
    std::vector<std::size_t> order;
    return stretches_.paint(shown, std::move(stretches), order, true, nullptr, most);
  }
  if (stretches.size() < 2) return rows_.body(shown, rowsChanged, most);
  // Each way written once: the rows' into the shown frame, the stretches'
  // into a copy of it as it was (as long as they can still be shorter, with
  // what each way leaves in effect for the next key typed); the shorter kept.
  ShownFrame scratch = shown;
  std::string rows = rows_.body(shown, rowsChanged, most);
  const bool rowsLost = rows.size() > most;
  const std::size_t bound = rowsLost ? most + 1 : rows.size() + typingCost(shown.held);
  if (bound == 0) return rows;
  std::optional<Look> looksLeave;
  std::vector<std::size_t> order;
  std::string looks = stretches_.paint(scratch, std::move(stretches), order, true, &looksLeave, bound - 1);
  if (looks.size() >= bound || (!rowsLost && looks.size() + typingCost(looksLeave) >= bound)) return rows;
  shown = std::move(scratch);
  return looks;
}

std::string Writer::clearTo(ShownFrame& shown, const DrawnCell* background) const {
  std::string out;
  DrawnCell erased;
  if (background != nullptr && caps_.erasesInCurrentBackground) {
    Pen pen{0, 0, false, shown.held};
    runs_.sgrFor(out, pen, *background);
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
  std::size_t last = 0;  // the background counted last: blanks come in runs
  const auto count = [&](const DrawnCell& d, std::size_t n) {
    if (!d.blank || n == 0) return;
    if (last < blanks.size() && blanks[last].first->look.bg == d.look.bg) {
      blanks[last].second += n;
      return;
    }
    auto it = std::find_if(blanks.begin(), blanks.end(), [&](const auto& b) { return b.first->look.bg == d.look.bg; });
    if (it == blanks.end()) {
      blanks.emplace_back(&d, n);
      last = blanks.size() - 1;
    } else {
      it->second += n;
      last = static_cast<std::size_t>(it - blanks.begin());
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
    // What a row shows is what it was to show the last frame, and so is its key.
    have[Count(r)] = shownKeysKnown_ ? shown.rowKeys[Count(r)] : RowKey(shown.cells, CellIndex(r, 1, w_), w_);
    // A row without a cell to change shows what it is to: the same key.
    want[Count(r)] = rowChanged_[Count(r)] != 0 ? wantKeys_[Count(r)] : have[Count(r)];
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
      runs_.sgrFor(out, pen, bottom);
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
  const Pen pen = PenOf(shown);
  const int col = pen.pendingWrap || pen.col == 0 ? 1 : pen.col;
  std::string byLineFeed = Motion(pen, s.bottom, col, caps_);
  byLineFeed += std::string(Count(s.by), '\n');
  const std::string byCount = CsiOf(s.by, 'S');
  if (caps_.indexLineFeed && (!caps_.scrollUp || byLineFeed.size() < byCount.size())) {
    out += byLineFeed;
    shown.cursorRow = s.bottom;
    shown.cursorCol = col;
    shown.pendingWrap = false;
  } else {
    // The cursor stays where it is, waiting to wrap as it was: tmux keeps
    // it past the last column then, so that a move left from it lands a
    // column further right than in xterm, and only a carriage return (or
    // an absolute move) says for sure where it goes.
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
  if (shown.cursorRow == 0) {
    shown.cursorCol = 0;
    shown.pendingWrap = false;
  }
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
    runs_.sgrFor(out, pen, marginWant_);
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
  Pen pen = PenOf(shown);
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
  KeepPen(shown, pen);
  return out;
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
  // scroll where the picture moved up. The changes alone are written first;
  // another way is taken only where it is shorter, and is left unfinished
  // once it cannot be (of a clear and a scroll alike short, the clear).
  const bool clear = differ * 4 >= want_.size() + marginCells_;
  const std::optional<Scroll> s = findScroll(shown);
  std::optional<ShownFrame> before;
  if (clear || s) before = shown;
  std::string direct = paintMargin(shown);
  direct += bestBody(shown, &rowChanged_);
  if (!before) return direct;
  // The bytes of another way, which is kept where shorter than `bound`.
  std::optional<ShownFrame> alternative;
  std::string frame;
  const auto tryWay = [&](ShownFrame way, std::string bytes, std::size_t bound) {
    bytes += paintMargin(way);
    if (bytes.size() >= bound) return;
    bytes += bestBody(way, nullptr, bound - bytes.size() - 1);
    if (bytes.size() >= bound) return;
    frame = std::move(bytes);
    alternative = std::move(way);
  };
  if (clear) {
    // The scroll, where there is one, starts from the same frame.
    ShownFrame way = s ? *before : std::move(*before);
    std::string bytes = clearTo(way, commonestBackground());
    tryWay(std::move(way), std::move(bytes), direct.size());
  }
  if (s) {
    ShownFrame way = std::move(*before);
    std::string bytes = scroll(way, *s);
    tryWay(std::move(way), std::move(bytes), alternative ? std::min(direct.size(), frame.size()) : direct.size());
  }
  if (!alternative) return direct;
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

// The wanted rows' keys: made anew for the rows whose picture changed, the
// others' kept from the last frame where it drew the area whole.
void Writer::rowKeys(const ShownFrame& shown) {
  shownKeysKnown_ = !all_ && shown.rowKeysKnown;
  for (int r = 1; r <= h_; ++r) {
    const bool keep = shownKeysKnown_ && pictureChanged_[Count(r)] == 0;
    wantKeys_[Count(r)] = keep ? shown.rowKeys[Count(r)] : RowKey(want_, CellIndex(r, 1, w_), w_);
  }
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
  runs_.place(PaintArea{h_, w_, top_, left_, termRows_, termCols_, marginWant_});
  toolSets_ = ToolSets(caps_);
}

std::string Writer::run(ShownFrame& shown, const ScreenState& next) {
  placeArea(shown);
  changedRows(shown, next);
  wanted(shown, next);
  compare(shown);
  rowKeys(shown);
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
  shown.rowKeys = wantKeys_;
  shown.rowKeysKnown = true;
  if (setup_.synchronizedOutput && !out.empty()) return std::string(kFrameBegin) + out + std::string(kFrameEnd);
  return out;
}

}  // namespace

Origin PictureOrigin(int termRows, int termCols) {
  return Origin{std::max(0, (termRows - kMode12Rows) / 2), std::max(0, (termCols - kColumns) / 2)};
}

std::string WriteFrame(ShownFrame& shown, const ScreenState& next, const FrameSetup& setup) {
  // The wanted cells' room is the shown frame's, kept from one frame to the
  // next; out of it meanwhile, so that copies of the frame leave it behind.
  std::vector<DrawnCell> want = std::move(shown.room);
  ShownFrame::Looks looks = std::move(shown.looks);
  std::string bytes = Writer(setup, want, looks).run(shown, next);
  shown.room = std::move(want);
  shown.looks = std::move(looks);
  return bytes;
}

}  // namespace nuvo
