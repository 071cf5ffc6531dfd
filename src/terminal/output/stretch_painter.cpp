#include "terminal/output/stretch_painter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace nuvo {

// Where the end of row r is one erase: the first column of its last stretch
// of equal erasable cells; past the row when it has none or cannot.
int StretchPainter::tailOf(const DrawnCell* want) const {
  const int w = runs_.cols();
  const TerminalCapabilities& caps = runs_.caps();
  const DrawnCell& end = want[w - 1];
  if (!caps.erasesInCurrentBackground || !caps.eraseLine || !end.blank || end.defaultBackground ||
      !runs_.tailReachesMargin(end)) {
    return w + 1;
  }
  int t = w;
  while (t > 1 && want[t - 2] == end) --t;
  return t;
}

void StretchPainter::findStretches(const ShownFrame& shown, int r, std::vector<Stretch>& out) const {
  const int w = runs_.cols();
  const std::size_t at = CellIndex(r, 1, w);
  const DrawnCell* want = runs_.wantRow(r);
  const int tail = tailOf(want);
  std::array<char, kColumns + 1> changes{};
  for (int c = 1; c <= w; ++c) changes[Count(c)] = ShowsSame(shown.cells[at + Count(c - 1)], want[c - 1]) ? 0 : 1;
  const auto changed = [&](int c) { return changes[Count(c)] != 0; };
  const std::size_t dearest = AbsoluteMotionSize(runs_.termRow(r), runs_.termCols());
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
      // (No further than they can cost no more than a move there: no move
      // on the row costs more than an absolute one to its last column.)
      Needs through = s.needs;
      std::size_t again = 0;
      int g = c + 1;
      while (g < w && g + 1 != tail && !changed(g) && again <= dearest && through.take(want[g - 1])) {
        const DrawnCell& d = want[g - 1];
        again += runs_.cellBytes(d);
        ++g;
      }
      // The pen after cell c stands on the next; the same rule as the rows'.
      const Pen after{runs_.termRow(r), runs_.termCol(c + 1), false, {}};
      if (!changed(g) || !through.take(want[g - 1]) || !runs_.rewriteNoDearer(again, after, r, g)) break;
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
void StretchPainter::stretchBody(const Stretch& s, Pen& pen, DrawnCell* cells, ShownFrame::Margin* margin,
                         std::string& out) const {
  const DrawnCell* want = runs_.wantRow(s.row);
  const int k = s.last - s.first + 1;
  if (s.toEnd) {
    runs_.eraseToEnd(out, pen, s.row, s.first, cells, margin);
    return;
  }
  if (!s.needs.foregroundShows && runs_.eraseShorter(k, 0, 0)) {
    runs_.erase(out, pen, s.first, k, cells);
    return;
  }
  for (int c = s.first; c <= s.last;) {
    int same = 1;
    while (c + same <= s.last && want[c + same - 1] == want[c - 1]) ++same;
    // Where neither a repeat nor the alternate set's shades can take them,
    // equal cells are each written alone, at once.
    const DrawnCell& cell = want[c - 1];
    if (!cell.evenShade && (cell.acs || !runs_.caps().repeatChar)) {
      for (const int end = c + same; c < end; ++c) {
        runs_.put(out, pen, cell);
        if (cells == nullptr) continue;
        cells[c - 1] = cell;
        if (cell.joinedBlock) cells[c - 1].look.bg = pen.held->bg;  // as CellRuns::ShownAs
      }
      continue;
    }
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
int StretchPainter::equalCells(const DrawnCell& cell, int c, int same, Pen& pen, DrawnCell* cells, std::string& out) const {
  const int tc = runs_.termCol(c);
  if (same > 1 && runs_.shadesInAcs(cell, same)) {
    runs_.shadeRun(out, pen, tc, same, cell);
    if (cells != nullptr) std::fill(cells + c - 1, cells + c - 1 + same, cell);
    return same;
  }
  runs_.put(out, pen, cell);
  if (cells != nullptr) {
    cells[c - 1] = cell;
    if (cell.joinedBlock) cells[c - 1].look.bg = pen.held->bg;  // as CellRuns::ShownAs
  }
  same = runs_.repeatable(tc, same);
  if (!runs_.repeat(out, pen, tc, same, cell)) return 1;
  if (cells != nullptr) std::fill(cells + c, cells + c + same - 1, cells[c - 1]);
  return same;
}

// Moves to stretch i, sets its look and writes it; a stretch to the row's
// end takes the rest of its row with it (the stretches after it there).
void StretchPainter::paintOne(ShownFrame* shown, Pen& pen, std::vector<Stretch>& all, std::size_t i,
                              std::string& out) const {
  Stretch& s = all[i];
  runs_.moveTo(out, pen, s.row, s.first);
  AppendSgrChange(out, pen.held, s.needs.from(pen.held, runs_.want(s.row, s.first)), s.needs.foregroundShows);
  stretchBody(s, pen, shown != nullptr ? &shown->cells[CellIndex(s.row, 1, runs_.cols())] : nullptr,
              shown != nullptr ? &shown->margin : nullptr, out);
  s.done = true;
  if (!s.toEnd) return;
  for (std::size_t j = i + 1; j < all.size() && all[j].row == s.row; ++j) all[j].done = true;
}

// The changed cells stretch by stretch: after each, the next in reading
// order, unless another (anywhere on the screen) costs less to move to and
// set the look of. The stretches are found in the rows that `rowsChanged`
// names, or that differ.
std::vector<Stretch> StretchPainter::find(const ShownFrame& shown, const std::vector<char>* rowsChanged) const {
  std::vector<Stretch> stretches;
  for (int r = 1; r <= runs_.rows(); ++r) {
    const bool differs = rowsChanged != nullptr ? (*rowsChanged)[Count(r)] != 0 : !runs_.rowShows(shown, r, r);
    if (differs) findStretches(shown, r, stretches);
  }
  return stretches;
}

// The stretches by look, for the search of the next one: the stretch that
// starts at each cell; each look's stretches in reading order, with where
// each area row's begin, and again by column (each column's by row); those
// painted skipped at once in reading order (each look's list with, for
// every place, the first one not painted at or after it); and what setting
// each look costs from a look in effect, worked out once for each look in
// effect in the frame (and once for each look where nothing is in effect,
// but for a joined block's, which takes its background from its cell).
class LookCosts {
  static constexpr std::size_t kMostBucketedCost = 512;

 public:
  // `byCell`: the stretch that starts at each cell, and each look's by
  // column, are kept too (where the stretches are many).
  LookCosts(const std::vector<Stretch>& stretches, int rows, int cols, bool byCell)
      : stretches_(stretches), rows_(rows), cols_(cols), byCell_(byCell), lookOf_(stretches.size()) {
    const std::size_t n = stretches.size();
    std::vector<std::size_t> counts;
    // The looks found by a table of their keys (open, a few times larger
    // than there can be looks).
    std::size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    std::vector<std::size_t> table(slots, kNone);
    for (std::size_t i = 0; i < n; ++i) {
      const Needs& needs = stretches[i].needs;
      std::size_t slot = KeyOf(needs) & (slots - 1);
      while (table[slot] != kNone && !(looks_[table[slot]] == needs)) slot = (slot + 1) & (slots - 1);
      if (table[slot] == kNone) {
        table[slot] = looks_.size();
        looks_.push_back(needs);
        counts.push_back(0);
      }
      lookOf_[i] = table[slot];
      ++counts[table[slot]];
    }
    // Each look's stretches one after another, in reading order.
    lookBegin_.assign(looks_.size() + 1, 0);
    for (std::size_t k = 0; k < looks_.size(); ++k) lookBegin_[k + 1] = lookBegin_[k] + counts[k];
    members_.resize(n);
    place_.resize(n);
    std::vector<std::size_t> at(lookBegin_.begin(), lookBegin_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      place_[i] = at[lookOf_[i]]++;
      members_[place_[i]] = i;
    }
    firstLeft_.resize(n + 1);
    for (std::size_t p = 0; p <= n; ++p) firstLeft_[p] = p;
    const std::size_t perLook = Count(rows) + 2;
    rowBegin_.resize(looks_.size() * perLook);
    for (std::size_t k = 0; k < looks_.size(); ++k) {
      std::size_t p = lookBegin_[k];
      for (int r = 1; r <= rows + 1; ++r) {
        while (p < lookBegin_[k + 1] && stretches[members_[p]].row < r) ++p;
        rowBegin_[k * perLook + Count(r)] = p;
      }
    }
    if (!byCell) return;
    startsAt_.assign(Count(rows) * Count(cols), kNoStretch);
    for (std::size_t i = 0; i < n; ++i) {
      startsAt_[CellIndex(stretches[i].row, stretches[i].first, cols)] = static_cast<std::uint32_t>(i);
    }
    // By column: each look's counted, then placed (in reading order, so by row).
    const std::size_t perLookColumns = Count(cols) + 2;
    columnBegin_.assign(looks_.size() * perLookColumns, 0);
    for (std::size_t i = 0; i < n; ++i) ++columnBegin_[lookOf_[i] * perLookColumns + Count(stretches[i].first) + 1];
    for (std::size_t k = 0; k < looks_.size(); ++k) {
      std::size_t* c = &columnBegin_[k * perLookColumns];
      c[0] = lookBegin_[k];
      for (std::size_t col = 1; col < perLookColumns; ++col) c[col] += c[col - 1];
    }
    byColumn_.resize(n);
    std::vector<std::size_t> next(columnBegin_);
    for (std::size_t i = 0; i < n; ++i) byColumn_[next[lookOf_[i] * perLookColumns + Count(stretches[i].first)]++] = i;
  }
  std::size_t looks() const { return looks_.size(); }
  std::size_t member(std::size_t look) const { return members_[lookBegin_[look]]; }
  // The look's stretches, painted or not.
  std::size_t count(std::size_t look) const { return lookBegin_[look + 1] - lookBegin_[look]; }
  bool byCell() const { return byCell_; }
  bool onRow(std::size_t look, int row) const { return rowBegin(look, row) < rowBegin(look, row + 1); }

  // A new step from a look in effect: the costs known for it are kept.
  void newStep(const std::optional<Look>& held) {
    if (!held) return;
    if (current_ < held_.size() && held_[current_].held == *held) return;
    for (current_ = 0; current_ < held_.size() && !(held_[current_].held == *held); ++current_) {
    }
    if (current_ == held_.size()) held_.push_back(Held{*held, std::vector<std::size_t>(looks_.size(), kNotKnown), {}});
  }
  // The looks, cheapest to set first, where something is in effect (`cost`:
  // what setting a look costs, from a stretch of it).
  template <typename Cost>
  const std::vector<std::size_t>& byCost(Cost cost) {
    std::vector<std::size_t>& sorted = held_[current_].sorted;
    if (!sorted.empty() || looks_.empty()) return sorted;
    // By cost, then by look: a cost is a few bytes, so the looks go into a
    // bucket for each cost, in their order (where one costs more than a few
    // hundred bytes, sorted instead).
    std::vector<std::size_t> of(looks_.size());
    std::size_t dearest = 0;
    for (std::size_t look = 0; look < looks_.size(); ++look) {
      of[look] = cost(member(look));
      dearest = std::max(dearest, of[look]);
    }
    if (dearest > kMostBucketedCost) {
      std::vector<std::pair<std::size_t, std::size_t>> keyed;
      for (std::size_t look = 0; look < looks_.size(); ++look) keyed.emplace_back(of[look], look);
      std::sort(keyed.begin(), keyed.end());
      for (const auto& [c, look] : keyed) sorted.push_back(look);
      return sorted;
    }
    std::vector<std::size_t> start(dearest + 2, 0);
    for (const std::size_t c : of) ++start[c + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    sorted.resize(looks_.size());
    for (std::size_t look = 0; look < looks_.size(); ++look) sorted[start[of[look]]++] = look;
    return sorted;
  }
  // `set`: the bytes that set stretch i's look, where not known yet. Where
  // nothing is in effect, the look set is the first cell's where the look
  // leaves something open: only a joined block leaves open what differs
  // from one cell to another (its background), so the others' cost is
  // their look's.
  template <typename Set>
  std::size_t of(std::size_t i, bool held, bool firstCellLeavesOpen, Set set) {
    if (!held && firstCellLeavesOpen) return set(i);
    std::vector<std::size_t>& costs = held ? held_[current_].costs : fromNothing_;
    if (costs.empty()) costs.assign(looks_.size(), kNotKnown);
    std::size_t& cost = costs[lookOf_[i]];
    if (cost == kNotKnown) cost = set(i);
    return cost;
  }

  void painted(std::size_t i) { firstLeft_[place_[i]] = place_[i] + 1; }
  // The stretch not painted that starts at an area cell, of any look; npos
  // where none does (byCell only).
  std::size_t at(int row, int col) const {
    const std::uint32_t i = startsAt_[CellIndex(row, col, cols_)];
    return i != kNoStretch && !stretches_[i].done ? std::size_t{i} : kNone;
  }
  // Each stretch of the look not painted on an area row that starts in
  // columns [from, to]: cell by cell where they are few, else along the
  // look's list.
  template <typename Do>
  void inRow(std::size_t look, int row, int from, int to, Do act) {
    const std::size_t begin = rowBegin(look, row), end = rowBegin(look, row + 1);
    if (begin == end) return;
    if (byCell_ && to - from < kCellByCell) {
      for (int c = from; c <= to; ++c) {
        const std::size_t i = at(row, c);
        if (i != kNone && lookOf_[i] == look) act(i);
      }
      return;
    }
    const auto first = members_.begin();
    const auto starts = std::lower_bound(first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(end),
                                         from, [&](std::size_t i, int col) { return stretches_[i].first < col; });
    for (std::size_t p = firstLeft(static_cast<std::size_t>(starts - first)); p < end && stretches_[members_[p]].first <= to;
         p = firstLeft(p + 1)) {
      act(members_[p]);
    }
  }
  // Each stretch of the look not painted.
  template <typename Do>
  void inLook(std::size_t look, Do act) {
    const std::size_t end = lookBegin_[look + 1];
    for (std::size_t p = firstLeft(lookBegin_[look]); p < end; p = firstLeft(p + 1)) act(members_[p]);
  }
  // Each stretch of the look not painted that starts in an area column,
  // on the rows outside [skipFrom, skipTo] (byCell only).
  template <typename Do>
  void inColumn(std::size_t look, int col, int skipFrom, int skipTo, Do act) {
    const std::size_t* begin = &columnBegin_[look * (Count(cols_) + 2) + Count(col)];
    for (std::size_t p = begin[0]; p < begin[1]; ++p) {
      const Stretch& s = stretches_[byColumn_[p]];
      if (!s.done && (s.row < skipFrom || s.row > skipTo)) act(byColumn_[p]);
    }
  }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  static std::uint64_t KeyOf(const Needs& needs) {
    const auto colour = [](const std::optional<TermColour>& c) -> std::uint64_t {
      if (!c) return 0;
      return 1 | (std::uint64_t{c->rgb} << 1) | (std::uint64_t{c->bold} << 2) |
             (std::uint64_t{c->rgb ? c->value : static_cast<std::uint32_t>(c->index)} << 3);
    };
    std::uint64_t key = colour(needs.fg) * 0x9E3779B97F4A7C15ULL;
    key ^= colour(needs.bg) * 0xC2B2AE3D27D4EB4FULL;
    key ^= (needs.blink ? (*needs.blink ? 3ULL : 1ULL) : 0ULL) << 60;
    key ^= std::uint64_t{needs.foregroundShows} << 63;
    return key ^ (key >> 29) ^ (key >> 47);
  }
  std::size_t rowBegin(std::size_t look, int row) const { return rowBegin_[look * (Count(rows_) + 2) + Count(row)]; }
  // The first place not painted at or after p (of any look: a caller stops
  // at its look's end).
  std::size_t firstLeft(std::size_t p) {
    std::size_t root = p;
    while (firstLeft_[root] != root) root = firstLeft_[root];
    while (firstLeft_[p] != root) p = std::exchange(firstLeft_[p], root);
    return root;
  }

  static constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);
  static constexpr std::uint32_t kNoStretch = static_cast<std::uint32_t>(-1);
  static constexpr int kCellByCell = 8;  // columns looked at one by one
  // The costs of the looks from one look in effect, and the looks in their order.
  struct Held {
    Look held;
    std::vector<std::size_t> costs;
    std::vector<std::size_t> sorted;
  };
  const std::vector<Stretch>& stretches_;
  int rows_;
  int cols_;
  bool byCell_;
  std::vector<Needs> looks_;
  std::vector<std::size_t> lookOf_;
  std::vector<std::size_t> lookBegin_;    // each look's first place in members_, and past the last
  std::vector<std::size_t> members_;      // the stretches look by look
  std::vector<std::size_t> place_;        // each stretch's place there
  std::vector<std::size_t> firstLeft_;    // for each place, one not painted at or after it
  std::vector<std::size_t> rowBegin_;     // each look's first place on each row, and past the last
  std::vector<std::uint32_t> startsAt_;   // the stretch that starts at each cell
  std::vector<std::size_t> byColumn_;     // the stretches look by look, each look's by column
  std::vector<std::size_t> columnBegin_;  // each look's first place there for each column
  std::vector<Held> held_;
  std::size_t current_ = 0;
  std::vector<std::size_t> fromNothing_;  // each look's cost where nothing is in effect
};

namespace {

// The largest n that ESC [ n <final> (n left out where it is 1) writes in
// `bytes` or fewer: 0 where none fits.
int CountedReach(int bytes) {
  static constexpr std::array<int, 9> kReach = {0, 0, 0, 1, 9, 99, 999, 9999, 99999};
  return bytes < 0 ? 0 : kReach[std::min(Count(bytes), kReach.size() - 1)];
}

// Rows or columns [from, to], empty where to < from.
struct Span {
  int from = 1;
  int to = 0;
};

// The part of a span of terminal rows or columns in the area (`offset`
// before it, `size` long), as area rows or columns, past `after`.
inline Span InArea(Span span, int offset, int size, int after) {
  return Span{std::max(span.from - offset, std::max(1, after + 1)), std::min(span.to - offset, size)};
}

// What an absolute move to a terminal row costs: to its column 1 (ESC [ row
// H, ESC [ H to row 1), and to another column without the column's digits
// (ESC [ row ; H).
struct AbsoluteCost {
  int toColumnOne = 0;
  int toColumn = 0;
};
AbsoluteCost AbsoluteCostOf(int termRow) {
  const int digits = static_cast<int>(Digits(termRow));
  return AbsoluteCost{termRow == 1 ? 3 : 3 + digits, 4 + digits};
}
// The least of any row: row 1's to column 1, and a row of one digit's.
constexpr AbsoluteCost kLeastAbsoluteCost{3, 5};

// A move to another row than the pen's, or than those a few line feeds
// reach, costs at least this much.
constexpr int kOtherRowMove = 3;
// Budgets up to this are looked at cell by cell for every look at once.
constexpr int kFewCells = 3;

}  // namespace

// One search for the next stretch from the pen: the best so far and what
// it costs. Only the cells that a move cheap enough for the best (less
// what the look costs to set) reaches are looked at: on the pen's row and
// the few below it that line feeds reach, row by row; elsewhere, where a
// move costs at least kOtherRowMove, column by column.
struct Search {
  const CellRuns& runs;
  const Pen& pen;
  const std::vector<Stretch>& stretches;
  LookCosts& costs;
  std::size_t best = 0;
  std::size_t bestCost = 0;

  std::size_t lookCost(std::size_t i) const {
    const Stretch& s = stretches[i];
    const bool leavesOpen = !pen.held && !s.needs.bg && runs.want(s.row, s.first).joinedBlock;
    return costs.of(i, pen.held.has_value(), leavesOpen, [&](std::size_t k) {
      const Stretch& o = stretches[k];
      if (pen.held && o.needs.metBy(*pen.held)) return std::size_t{0};
      return SgrChangeSize(pen.held, o.needs.from(pen.held, runs.want(o.row, o.first)), true);
    });
  }
  // MotionSize to stretch i.
  std::size_t move(std::size_t i) const {
    const Stretch& s = stretches[i];
    const int row = runs.termRow(s.row), col = runs.termCol(s.first);
    if (pen.row == row && pen.col == col && !pen.pendingWrap) return 0;
    return std::min(AbsoluteMotionSize(row, col),
                    RowMotionSize(pen, row, runs.caps()) + ColumnMotionSize(pen, col, runs.caps()));
  }
  void consider(std::size_t i) {
    const std::size_t look = lookCost(i);
    if (look > bestCost) return;
    const std::size_t cost = look + move(i);
    if (cost < bestCost || (cost == bestCost && i < best)) best = i, bestCost = cost;
  }
  // What is left for a move, for a look that costs `least`, where the best
  // may cost at most `most`: negative where nothing is.
  int budget(std::size_t least, std::size_t most) const {
    return static_cast<int>(std::min(most, bestCost)) - static_cast<int>(least);
  }

  // The terminal rows that a move of at most `budget` bytes reaches, to
  // whatever column: the first few by an absolute move (to column 1, its
  // cheapest; a row absolute move is no shorter), and those up or down from
  // the pen.
  std::pair<Span, Span> rowsWithin(int budget) const {
    const Span absolute{1, CountedReach(budget)};
    const TerminalCapabilities& caps = runs.caps();
    const int steps = budget - (pen.pendingWrap ? 1 : 0);
    if (!motion::RelativeFrom(pen, caps) || steps < 0) return {absolute, Span{}};
    const int counted = CountedReach(steps);
    const int down =
        std::max(caps.lineFeed ? std::min(motion::kMostRepeatedSteps, steps) : 0, caps.cursorDown ? counted : 0);
    return {absolute, Span{pen.row - (caps.cursorUp ? counted : 0), pen.row + down}};
  }
  // The terminal columns that a move of at most `budget` bytes reaches on a
  // row that costs `down` to go to: the first few (an absolute move, with
  // what it costs on that row; a carriage return; a column absolute move),
  // and those left or right of the pen.
  std::pair<Span, Span> columnsWithin(AbsoluteCost absolute, std::size_t down, int budget) const {
    const TerminalCapabilities& caps = runs.caps();
    // ESC [ row H to column 1 (ESC [ H to row 1), ESC [ row ; col H.
    Span first{1, CountedReach(budget - absolute.toColumn + 3)};
    if (absolute.toColumnOne <= budget) first.to = std::max(first.to, 1);
    if (down > Count(budget)) return {first, Span{}};
    const int across = budget - static_cast<int>(down);
    const int counted = CountedReach(across);
    const int from = pen.pendingWrap ? 1 : pen.col;
    const int back =
        std::max(caps.backspace ? std::min(motion::kMostRepeatedSteps, across) : 0, caps.cursorBack ? counted : 0);
    if (caps.carriageReturn && across >= 1) first.to = std::max(first.to, 1);
    if (caps.columnAbsolute) first.to = std::max(first.to, counted);
    return {first, Span{from - back, from + (caps.cursorForward ? counted : 0)}};
  }
  // The area's columns that a move of at most `budget` bytes reaches on a
  // row that costs `absolute` to go to absolutely and `down` relatively,
  // each span handed to `act`.
  template <typename Do>
  void columns(AbsoluteCost absolute, std::size_t down, int budget, Do act) const {
    const PaintArea& area = runs.area();
    const auto [first, near] = columnsWithin(absolute, down, budget);
    const Span a = InArea(first, area.left, area.cols, 0);
    const Span b = InArea(near, area.left, area.cols, a.to);
    if (a.from <= a.to) act(a);
    if (b.from <= b.to) act(b);
  }
  // The terminal rows that line feeds reach (and the pen's): looked at row
  // by row. Empty where the pen allows no relative move.
  Span nearRows() const {
    const TerminalCapabilities& caps = runs.caps();
    if (!motion::RelativeFrom(pen, caps)) return Span{};
    return Span{pen.row, pen.row + (caps.lineFeed ? motion::kMostRepeatedSteps : 0)};
  }

  // Every stretch, of any look, a move of at most `budget` bytes reaches,
  // cell by cell (for small budgets, where those cells are few).
  void everyLook(int budget) {
    const PaintArea& area = runs.area();
    const auto [absolute, relative] = rowsWithin(budget);
    const auto rows = [&](Span span) {
      for (int row = span.from; row <= span.to; ++row) {
        const int termRow = runs.termRow(row);
        columns(AbsoluteCostOf(termRow), RowMotionSize(pen, termRow, runs.caps()), budget, [&](Span cols) {
          for (int c = cols.from; c <= cols.to; ++c) {
            const std::size_t i = costs.at(row, c);
            if (i != LookCosts::kNone) consider(i);
          }
        });
      }
    };
    const Span a = InArea(absolute, area.top, area.rows, 0);
    rows(a);
    rows(InArea(relative, area.top, area.rows, a.to));
  }
  // The stretches of one look that costs `least` to set, where a move can
  // still make one the best at no more than `most` bytes in all: on the
  // near rows row by row, elsewhere (a move of at least kOtherRowMove) in
  // the columns that a move so dear still reaches.
  void inLook(std::size_t look, std::size_t least, std::size_t most) {
    const PaintArea& area = runs.area();
    const Span near = InArea(nearRows(), area.top, area.rows, 0);
    const auto act = [&](std::size_t i) { consider(i); };
    for (int row = near.from; row <= near.to && budget(least, most) >= 0; ++row) {
      if (!costs.onRow(look, row)) continue;
      const int termRow = runs.termRow(row);
      columns(AbsoluteCostOf(termRow), RowMotionSize(pen, termRow, runs.caps()), budget(least, most),
              [&](Span cols) { costs.inRow(look, row, cols.from, cols.to, act); });
    }
    const int left = budget(least, most);
    if (left < kOtherRowMove) return;
    // Any other row: as cheap as any to go to absolutely, and kOtherRowMove
    // relatively. Column by column where the columns are fewer than the
    // look's stretches, else along them.
    std::array<Span, 2> spans;
    int columnCount = 0;
    std::size_t k = 0;
    columns(kLeastAbsoluteCost, kOtherRowMove, left, [&](Span cols) {
      spans[k++] = cols;
      columnCount += cols.to - cols.from + 1;
    });
    if (!costs.byCell() || Count(columnCount) >= costs.count(look)) {
      costs.inLook(look, [&](std::size_t i) {
        const Stretch& s = stretches[i];
        if (s.row >= near.from && s.row <= near.to) return;
        for (std::size_t n = 0; n < k; ++n) {
          if (s.first >= spans[n].from && s.first <= spans[n].to) return consider(i);
        }
      });
      return;
    }
    for (std::size_t n = 0; n < k; ++n) {
      for (int c = spans[n].from; c <= spans[n].to && budget(least, most) >= kOtherRowMove; ++c) {
        costs.inColumn(look, c, near.from, near.to, act);
      }
    }
  }
  const std::vector<std::size_t>& looksByCost() const {
    return costs.byCost([&](std::size_t i) { return lookCost(i); });
  }
  // One look for the best at no more than `most` bytes in all.
  void within(std::size_t most) {
    if (!pen.held) {
      // Each stretch's look costs its own: none is left out for its look.
      if (costs.byCell() && budget(0, most) <= kFewCells) return everyLook(budget(0, most));
      for (std::size_t look = 0; look < costs.looks(); ++look) inLook(look, 0, most);
      return;
    }
    for (const std::size_t look : looksByCost()) {
      const std::size_t cost = lookCost(costs.member(look));
      const int left = budget(cost, most);
      if (left < 0) return;
      // What is left for this look and the dearer ones is a few cells.
      if (costs.byCell() && left <= kFewCells) return everyLook(left);
      inLook(look, cost, most);
    }
  }
};

// What the first looks for the next stretch take in, and the last: most
// often the best is a move of a few bytes away, or a colour of one number.
constexpr std::array<std::size_t, 3> kReaches = {5, 8, static_cast<std::size_t>(-1)};
// From this many stretches on, a frame keeps the cell and column tables and
// looks within the first reaches; with fewer, one look at them all costs less.
constexpr std::size_t kManyStretches = 256;

// The stretch to paint next from the pen: the next in reading order, or a
// later one that costs less to move to and set the look of (of those that
// cost the same, the first). Looked for within a few bytes first, then
// further where none is found there; look by look, cheapest first, only
// where the look costs little enough, and in the cells that a move still
// cheap enough reaches.
std::size_t StretchPainter::nextStretch(const Pen& pen, const std::vector<Stretch>& stretches, std::size_t next,
                                        LookCosts& costs) const {
  costs.newStep(pen.held);
  Search search{runs_, pen, stretches, costs, next, 0};
  search.bestCost = search.move(next) + search.lookCost(next);
  if (runs_.setup().searchAll) {
    for (std::size_t i = next + 1; i < stretches.size(); ++i) {
      if (!stretches[i].done) search.consider(i);
    }
    return search.best;
  }
  // Where the stretches are few, looking at them all at once costs less.
  const std::size_t first = costs.byCell() ? 0 : kReaches.size() - 1;
  for (std::size_t k = first; k < kReaches.size(); ++k) {
    const std::size_t most = kReaches[k];
    if (search.bestCost == 0) break;
    search.within(most);
    // Every stretch that costs no more than the best has been looked at.
    if (search.bestCost <= most) break;
  }
  return search.best;
}

// The stretches painted one after another, each chosen by nextStretch, or
// in `order` where a first pass (only the bytes made) has found it already.
// `commit`: the shown frame is told what they leave; *held is what they
// leave in effect.
std::string StretchPainter::paint(ShownFrame& shown, std::vector<Stretch> stretches, std::vector<std::size_t>& order,
                                  bool commit, std::optional<Look>* held, std::size_t most) const {
  std::string out;
  Pen pen = PenOf(shown);
  ShownFrame* cells = commit ? &shown : nullptr;
  if (order.empty()) {
    LookCosts costs(stretches, runs_.rows(), runs_.cols(), stretches.size() >= kManyStretches);
    for (std::size_t next = 0; out.size() <= most;) {
      while (next < stretches.size() && stretches[next].done) ++next;
      if (next == stretches.size()) break;
      const std::size_t i = nextStretch(pen, stretches, next, costs);
      order.push_back(i);
      paintOne(cells, pen, stretches, i, out);
      for (std::size_t j = i; j < stretches.size() && stretches[j].row == stretches[i].row && stretches[j].done; ++j) {
        costs.painted(j);
      }
    }
  } else {
    for (const std::size_t i : order) {
      if (!stretches[i].done) paintOne(cells, pen, stretches, i, out);
    }
  }
  if (held != nullptr) *held = pen.held;
  if (commit) {
    KeepPen(shown, pen);
  }
  return out;
}

}  // namespace nuvo
