#include "terminal/stretch_painter.h"

#include <algorithm>
#include <array>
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

// The stretches by look, for the search of the next one: each look's
// stretches in reading order, those painted skipped at once (each look's list
// with, for every place, the first one not painted at or after it), and
// what setting each look costs from the look in effect, worked out once for
// each look while that stays in effect (for each stretch where nothing is in
// effect, as the look set then depends on it).
class LookCosts {
 public:
  explicit LookCosts(const std::vector<Stretch>& stretches) : lookOf_(stretches.size()), place_(stretches.size()) {
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      std::size_t k = 0;
      while (k < looks_.size() && !(looks_[k] == stretches[i].needs)) ++k;
      if (k == looks_.size()) {
        looks_.push_back(stretches[i].needs);
        members_.emplace_back();
      }
      lookOf_[i] = k;
      place_[i] = members_[k].size();
      members_[k].push_back(i);
    }
    for (const std::vector<std::size_t>& m : members_) {
      std::vector<std::size_t> firstLeft(m.size() + 1);
      for (std::size_t p = 0; p <= m.size(); ++p) firstLeft[p] = p;
      firstLeft_.push_back(std::move(firstLeft));
    }
  }
  std::size_t looks() const { return looks_.size(); }
  std::size_t member(std::size_t look) const { return members_[look].front(); }
  std::size_t lookOf(std::size_t i) const { return lookOf_[i]; }

  // A new step from a look in effect: the costs known stay while it is the same.
  void newStep(const std::optional<Look>& held) {
    if (held && held == costsFor_) return;
    costsFor_ = held;
    costs_.assign(looks_.size(), kNotKnown);
    sorted_.clear();
  }
  // The looks, cheapest to set first, where something is in effect (`cost`:
  // what setting a look costs, from a stretch of it); kept while it stays.
  template <typename Cost>
  const std::vector<std::size_t>& byCost(Cost cost) {
    if (!sorted_.empty() || looks_.empty()) return sorted_;
    std::vector<std::pair<std::size_t, std::size_t>> keyed;
    for (std::size_t look = 0; look < looks_.size(); ++look) keyed.emplace_back(cost(members_[look].front()), look);
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [c, look] : keyed) sorted_.push_back(look);
    return sorted_;
  }
  // `set`: the bytes that set stretch i's look, where not known yet.
  template <typename Set>
  std::size_t of(std::size_t i, bool held, Set set) {
    if (!held) return set(i);
    std::size_t& cost = costs_[lookOf_[i]];
    if (cost == kNotKnown) cost = set(i);
    return cost;
  }

  void painted(std::size_t i) { firstLeft_[lookOf_[i]][place_[i]] = place_[i] + 1; }
  // The first stretch of the look not painted, at index `from` or after; npos
  // when there is none.
  std::size_t firstFrom(std::size_t look, std::size_t from) {
    const std::vector<std::size_t>& m = members_[look];
    const auto at = static_cast<std::size_t>(std::lower_bound(m.begin(), m.end(), from) - m.begin());
    const std::size_t p = FirstLeft(firstLeft_[look], at);
    return p < m.size() ? m[p] : kNone;
  }
  // Each stretch of the look not painted, from index `from` to before `to`,
  // until `act` says no more.
  template <typename Do>
  void each(std::size_t look, std::size_t from, std::size_t to, Do act) {
    const std::vector<std::size_t>& m = members_[look];
    std::vector<std::size_t>& left = firstLeft_[look];
    auto p = static_cast<std::size_t>(std::lower_bound(m.begin(), m.end(), from) - m.begin());
    for (p = FirstLeft(left, p); p < m.size() && m[p] < to && act(m[p]); p = FirstLeft(left, p + 1)) {
    }
  }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  static std::size_t FirstLeft(std::vector<std::size_t>& firstLeft, std::size_t p) {
    std::size_t root = p;
    while (firstLeft[root] != root) root = firstLeft[root];
    while (firstLeft[p] != root) p = std::exchange(firstLeft[p], root);
    return root;
  }

  static constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);
  std::vector<Needs> looks_;
  std::vector<std::size_t> lookOf_;
  std::vector<std::size_t> place_;                 // each stretch's place in its look's list
  std::vector<std::vector<std::size_t>> members_;  // each look's stretches
  std::vector<std::vector<std::size_t>> firstLeft_;
  std::vector<std::size_t> costs_;
  std::optional<Look> costsFor_;
  std::vector<std::size_t> sorted_;
};

// The rows below the pen's that a few line feeds reach: a move to any other
// row than these and the pen's own costs at least kFarMove bytes (a counted
// or absolute move).
constexpr int kRowsNear = 4;
constexpr std::size_t kFarMove = 3;

// One search for the next stretch from the pen: the best so far and what
// it costs.
struct Search {
  const CellRuns& runs;
  const Pen& pen;
  const std::vector<Stretch>& stretches;
  LookCosts& costs;
  std::size_t best = 0;
  std::size_t bestCost = 0;
  static constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);
  std::array<std::size_t, kMode12Rows + 2> leastMoves = Unknown<kMode12Rows + 2>();
  std::array<std::size_t, kMode12Rows + 2> rowParts = Unknown<kMode12Rows + 2>();
  std::array<std::size_t, kColumns + 2> columnParts = Unknown<kColumns + 2>();

  template <std::size_t N>
  static std::array<std::size_t, N> Unknown() {
    std::array<std::size_t, N> a{};
    a.fill(kNotKnown);
    return a;
  }

  std::size_t lookCost(std::size_t i) const {
    return costs.of(i, pen.held.has_value(), [&](std::size_t k) {
      const Stretch& o = stretches[k];
      if (pen.held && o.needs.metBy(*pen.held)) return std::size_t{0};
      std::optional<Look> h = pen.held;
      return SgrChange(h, o.needs.from(pen.held, runs.want(o.row, o.first)), true).size();
    });
  }
  // MotionSize to stretch i, its parts for the row and the column each
  // worked out once in the search.
  std::size_t move(std::size_t i) {
    const Stretch& s = stretches[i];
    const int row = runs.termRow(s.row), col = runs.termCol(s.first);
    if (pen.row == row && pen.col == col && !pen.pendingWrap) return 0;
    std::size_t& down = rowParts[Count(s.row)];
    if (down == kNotKnown) down = RowMotionSize(pen, row, runs.caps());
    std::size_t& across = columnParts[Count(s.first)];
    if (across == kNotKnown) across = ColumnMotionSize(pen, col, runs.caps());
    return std::min(AbsoluteMotionSize(row, col), down + across);
  }
  void consider(std::size_t i) {
    const std::size_t look = lookCost(i);
    if (look > bestCost) return;
    const std::size_t cost = look + move(i);
    if (cost < bestCost || (cost == bestCost && i < best)) best = i, bestCost = cost;
  }
  // The first stretch on an area row, not before the next one.
  std::size_t rowStart(int row, std::size_t next) const {
    const auto it = std::lower_bound(stretches.begin(), stretches.end(), row,
                                     [](const Stretch& s, int r) { return s.row < r; });
    return std::max(static_cast<std::size_t>(it - stretches.begin()), next + 1);
  }
  // The stretches [from, to) on the pen's row and the near ones below it,
  // nearest first: a row k below the pen's costs k line feeds, or a counted
  // move of at least kFarMove bytes.
  void near(std::size_t from, std::size_t to, int penRow) {
    const auto inLook = [&](std::size_t look, std::size_t cost) {
      costs.each(look, from, to, [&](std::size_t i) {
        if (cost + std::min(static_cast<std::size_t>(stretches[i].row - penRow), kFarMove) > bestCost) return false;
        consider(i);
        return true;
      });
    };
    if (!pen.held) {
      for (std::size_t look = 0; look < costs.looks() && bestCost > 0; ++look) inLook(look, 0);
      return;
    }
    // Cheapest looks first: once one costs more than the best, so do the rest.
    for (const std::size_t look : looksByCost()) {
      const std::size_t cost = lookCost(costs.member(look));
      if (cost > bestCost || bestCost == 0) break;
      inLook(look, cost);
    }
  }
  const std::vector<std::size_t>& looksByCost() const {
    return costs.byCost([&](std::size_t i) { return lookCost(i); });
  }
  // The stretches after the next one outside [from, to), of the looks that
  // cost little enough for a far move still to win (where nothing is in
  // effect each stretch's look costs its own: all are looked at).
  void far(std::size_t next, std::size_t from, std::size_t to) {
    const auto all = [&](std::size_t i) {
      consider(i);
      return true;
    };
    // With the pen known, a stretch is looked at only where a move to its
    // row (up or down, or absolute, to whatever column) can still win.
    const bool bounded = pen.row > 0 && !pen.pendingWrap;
    std::size_t cost = 0;
    const auto bound = [&](std::size_t i) {
      const std::size_t least = cost + leastMove(stretches[i].row);
      if (least < bestCost || (least == bestCost && i < best)) consider(i);
      return true;
    };
    if (!pen.held) {
      for (std::size_t look = 0; look < costs.looks() && bestCost >= kFarMove; ++look) {
        costs.each(look, next + 1, from, all);
        costs.each(look, to, stretches.size(), all);
      }
      return;
    }
    for (const std::size_t look : looksByCost()) {
      cost = lookCost(costs.member(look));
      if (cost + kFarMove > bestCost) break;
      if (bounded) {
        costs.each(look, next + 1, from, bound);
        costs.each(look, to, stretches.size(), bound);
      } else {
        costs.each(look, next + 1, from, all);
        costs.each(look, to, stretches.size(), all);
      }
    }
  }
  // The least a move to an area row costs from the pen (known, not waiting
  // to wrap), whatever the column: up or down to it, or an absolute move.
  std::size_t leastMove(int row) {
    std::size_t& least = leastMoves[Count(row)];
    if (least == kNotKnown) {
      const int r = runs.termRow(row);
      least = std::min(r == 1 ? std::size_t{3} : 3 + Digits(r), MotionSize(pen, r, pen.col, runs.caps()));
    }
    return least;
  }
};

// The stretch to paint next from the pen: the next in reading order, or a
// later one that costs less to move to and set the look of (of those that
// cost the same, the first). Look by look: its stretches on the pen's row
// and the few below it, and only where the look costs little enough for a
// far move still to win, those elsewhere.
std::size_t StretchPainter::nextStretch(const Pen& pen, const std::vector<Stretch>& stretches, std::size_t next,
                                        LookCosts& costs) const {
  costs.newStep(pen.held);
  Search search{runs_, pen, stretches, costs, next, 0};
  search.bestCost = search.move(next) + search.lookCost(next);
  if (search.bestCost == 0) return next;
  // With the pen not known every row is far.
  const int penRow = pen.row - runs_.area().top;
  const std::size_t nearFrom = pen.row > 0 ? search.rowStart(penRow, next) : next + 1;
  const std::size_t nearTo = pen.row > 0 ? search.rowStart(penRow + kRowsNear + 1, next) : next + 1;
  search.near(nearFrom, nearTo, penRow);
  search.far(next, nearFrom, nearTo);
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
    LookCosts costs(stretches);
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
