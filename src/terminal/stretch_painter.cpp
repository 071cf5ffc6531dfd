#include "terminal/stretch_painter.h"

#include <algorithm>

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
        again += d.text.size() + (d.acs ? runs_.caps().enterAcs.size() + runs_.caps().exitAcs.size() : 0);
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
  const DrawnCell shows = runs_.put(out, pen, cell);
  if (cells != nullptr) cells[c - 1] = shows;
  same = runs_.repeatable(tc, same);
  if (!runs_.repeat(out, pen, tc, same, shows)) return 1;
  if (cells != nullptr) std::fill(cells + c, cells + c + same - 1, shows);
  return same;
}

// Moves to the stretch, sets its look and writes it; a stretch to the row's
// end takes the rest of its row with it.
void StretchPainter::paintOne(ShownFrame* shown, Pen& pen, Stretch& s, std::vector<Stretch>& all, std::string& out) const {
  runs_.moveTo(out, pen, s.row, s.first);
  AppendSgrChange(out, pen.held, s.needs.from(pen.held, runs_.want(s.row, s.first)), s.needs.foregroundShows);
  stretchBody(s, pen, shown != nullptr ? &shown->cells[CellIndex(s.row, 1, runs_.cols())] : nullptr,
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
std::vector<Stretch> StretchPainter::find(const ShownFrame& shown, const std::vector<char>* rowsChanged) const {
  std::vector<Stretch> stretches;
  for (int r = 1; r <= runs_.rows(); ++r) {
    const bool differs = rowsChanged != nullptr ? (*rowsChanged)[Count(r)] != 0 : !runs_.rowShows(shown, r, r);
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
std::size_t StretchPainter::nextStretch(const Pen& pen, const std::vector<Stretch>& stretches, std::size_t next,
                                LookCosts& costs) const {
  const auto set = [&](std::size_t i) {
    const Stretch& o = stretches[i];
    if (pen.held && o.needs.metBy(*pen.held)) return std::size_t{0};
    std::optional<Look> h = pen.held;
    return SgrChange(h, o.needs.from(pen.held, runs_.want(o.row, o.first)), true).size();
  };
  costs.newStep();
  std::size_t best = next;
  const Stretch& n = stretches[next];
  std::size_t bestCost =
      MotionSize(pen, runs_.termRow(n.row), runs_.termCol(n.first), runs_.caps()) + costs.of(next, pen.held.has_value(), set);
  for (std::size_t i = next + 1; i < stretches.size() && bestCost > 0; ++i) {
    const Stretch& o = stretches[i];
    if (o.done) continue;
    const std::size_t look = costs.of(i, pen.held.has_value(), set);
    if (look >= bestCost) continue;
    const std::size_t cost = look + MotionSize(pen, runs_.termRow(o.row), runs_.termCol(o.first), runs_.caps());
    if (cost < bestCost) best = i, bestCost = cost;
  }
  return best;
}

// The stretches painted one after another, each chosen by nextStretch, or
// in `order` where a first pass (only the bytes made) has found it already.
// `commit`: the shown frame is told what they leave; *held is what they
// leave in effect.
std::string StretchPainter::paint(ShownFrame& shown, std::vector<Stretch> stretches, std::vector<std::size_t>& order,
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
      paintOne(cells, pen, stretches[i], stretches, out);
    }
  } else {
    for (const std::size_t i : order) {
      if (!stretches[i].done) paintOne(cells, pen, stretches[i], stretches, out);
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

}  // namespace nuvo
