#include "terminal/output/row_painter.h"

#include "terminal/output/stretch_painter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nuvo {

constexpr int kMostFormTrials = 12;  // runs of a row tried in their other form
constexpr std::size_t kRowRoom = 512;  // bytes made room for in a row's encoding at once

// True where a run in its other form could save an attribute change: the
// look it needs also writes the cell before it or after it, or is the one in
// effect where it starts the row. Where none does, the other form changes
// one attribute change for another.
bool JoinsANeighbour(const DrawnCell& other, const DrawnCell* before, const DrawnCell* after,
                     const std::optional<Look>& held) {
  Needs needs;
  needs.take(other);
  const auto joins = [&](const DrawnCell* d) {
    Needs both = needs;
    return d != nullptr && both.take(*d);
  };
  return joins(before) || joins(after) || (held && needs.metBy(*held));
}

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
  // A trial only counts its bytes (`counted`), the same number `out`
  // would have; the row kept is written.
  bool counting = false;
  std::size_t counted = 0;
  RowTools tools;
  // A trial is left unfinished once its bytes come to this many: it has
  // lost already.
  std::size_t most = static_cast<std::size_t>(-1);

  std::size_t size() const { return counting ? counted : out.size(); }
  // One of the encoder's calls, given the bytes written or the count.
  template <class Emit>
  void emit(Emit&& e) {
    if (counting) {
      e(counted);
    } else {
      e(out);
    }
  }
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
// The wanted cells themselves until a run is put in another form: a copy of
// them then.
struct RowForm {
  const DrawnCell* cells;
  int width;
  std::vector<DrawnCell> own;
  std::array<int, kColumns> runStart, runEnd;  // NOLINT(cppcoreguidelines-pro-type-member-init): findRuns fills them

  RowForm(const DrawnCell* want, int w) : cells(want), width(w) { findRuns(); }
  // The cells to change, from c to end (from 1), made the form's own first.
  DrawnCell* change(int c) {
    if (own.empty()) {
      own.assign(cells, cells + width);
      cells = own.data();
    }
    return own.data() + c - 1;
  }
  void findRuns() {
    const int w = width;
    for (int c = 1; c <= w; ++c) {
      const bool joins = c > 1 && cells[Count(c - 1)] == cells[Count(c - 2)];
      runStart[Count(c - 1)] = joins ? runStart[Count(c - 2)] : c;
    }
    for (int c = w; c >= 1; --c) {
      const bool joins = c < w && runStart[Count(c)] == runStart[Count(c - 1)];
      runEnd[Count(c - 1)] = joins ? runEnd[Count(c)] : c;
    }
  }
};

// The tools the row could use at all: the erase of its end where it ends in
// erasable cells to change, the erase of runs where a run of two erasable
// cells or more has changes, the repeat where a run of three or more has.
RowTools UsableTools(const CellRuns& runs, const RowForm& form, const std::vector<char>& changes) {
  RowTools used;
  const int w = runs.cols();
  const auto erasable = [&](int c) {
    const DrawnCell& d = form.cells[Count(c - 1)];
    return d.blank && !d.defaultBackground;
  };
  const auto changedIn = [&](int from, int to) {
    return std::any_of(changes.begin() + from - 1, changes.begin() + to, [](char x) { return x != 0; });
  };
  used.eraseTail = erasable(w) && runs.tailReachesMargin(form.cells[Count(w - 1)]) &&
                   changedIn(form.runStart[Count(w - 1)], w);
  for (int c = 1; c <= w; c = form.runEnd[Count(c - 1)] + 1) {
    const int end = form.runEnd[Count(c - 1)];
    if (end == c || !changedIn(c, end)) continue;
    if (erasable(c)) used.eraseRuns = true;
    if (end - c >= 2 && !form.cells[Count(c - 1)].acs) used.repeat = true;
  }
  return used;
}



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

void RowPainter::moveTo(RowJob& job, int c) const {
  job.emit([&](auto& sink) { runs_.moveTo(sink, job.pen, job.row, c); });
}

// Where the end of the row is best one erase: from the first changed cell of
// its last stretch of equal erasable cells; past the row when not.
int RowPainter::tailStart(const RowJob& job, int first, int last) const {
  const int w = job.width;
  if (!job.tools.eraseTail || !job.erasable(w) || !runs_.tailReachesMargin(job.form[w - 1])) return w + 1;
  int t = job.runStart[w - 1];
  if (last < t) return w + 1;
  t = std::max(t, first);
  while (!job.changed(t)) ++t;
  return t;
}

// Unchanged cells before the next changed one: written again where that is
// cheaper than moving over them.
void RowPainter::gap(RowJob& job, int& c, int limit) const {
  const int n = job.nextChanged(c + 1, limit);
  if (n == 0) {
    c = limit + 1;
    return;
  }
  if (job.pen.row == job.termRow && !job.pen.pendingWrap && job.pen.col == c + job.colOffset) {
    Pen trial = job.pen;
    std::string again;
    std::size_t againSize = 0;  // counted only, in a trial
    const auto size = [&] { return job.counting ? againSize : again.size(); };
    std::vector<DrawnCell> shows;  // only where the shown row is told
    // Written only as far as they can still cost no more than the move.
    const std::size_t most = MotionSize(job.pen, job.termRow, n + job.colOffset, runs_.caps());
    for (int k = c; k < n && size() <= most; ++k) {
      if (job.counting) {
        runs_.put(againSize, trial, job.form[k - 1]);
      } else {
        runs_.put(again, trial, job.form[k - 1]);
      }
      if (job.cells != nullptr) shows.push_back(CellRuns::ShownAs(job.form[k - 1], trial));
    }
    if (runs_.rewriteNoDearer(size(), job.pen, job.row, n)) {
      job.out += again;
      job.counted += againSize;
      job.pen = trial;
      for (int k = c; k < n && job.cells != nullptr; ++k) job.shows(k, 1, shows[Count(k - c)]);
    }
  }
  c = n;
}

// A run of k equal blanks as one erase, where that and the way on from the
// cursor (which an erase leaves where it is) are shorter than the blanks.
bool RowPainter::eraseRun(RowJob& job, int c, int k, int afterCol) const {
  const int tc = c + job.colOffset;
  Pen beyond = job.pen;
  beyond.col = std::min(tc + k, job.termCols);
  beyond.pendingWrap = tc + k > job.termCols;
  const int on = afterCol + job.colOffset;
  const std::size_t onFromHere = afterCol != 0 ? MotionSize(job.pen, job.termRow, on, runs_.caps()) : 0;
  const std::size_t onFromBeyond = afterCol != 0 ? MotionSize(beyond, job.termRow, on, runs_.caps()) : 0;
  if (!runs_.eraseShorter(k, onFromHere, onFromBeyond)) return false;
  job.emit([&](auto& sink) {
    runs_.sgrFor(sink, job.pen, job.form[c - 1]);
    runs_.erase(sink, job.pen, c, k, job.cells);
  });
  return true;
}

// The cell just written at c repeated to fill a run of k, where shorter.
bool RowPainter::repeatRun(RowJob& job, int c, int k, const DrawnCell& cell) const {
  if (!job.tools.repeat) return false;
  bool repeated = false;
  job.emit([&](auto& sink) { repeated = runs_.repeat(sink, job.pen, c + job.colOffset, k, cell); });
  if (!repeated) return false;
  job.shows(c + 1, k - 1, cell);
  return true;
}

// The changed cell at c and those equal to it after it.
void RowPainter::writeRun(RowJob& job, int& c, int limit, int tail) const {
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
  if (k > 1 && runs_.shadesInAcs(job.form[c - 1], k)) {
    job.emit([&](auto& sink) { runs_.shadeRun(sink, job.pen, c + job.colOffset, k, job.form[c - 1]); });
    job.shows(c, k, job.form[c - 1]);
    c += k;
    return;
  }
  const DrawnCell& cell = job.form[c - 1];
  job.emit([&](auto& sink) { runs_.put(sink, job.pen, cell); });
  k = runs_.repeatable(c + job.colOffset, k);
  const int start = c;
  const auto shows = [&](const DrawnCell& shown) {
    job.shows(c, 1, shown);
    c += repeatRun(job, c, k, shown) ? k : 1;
  };
  // A joined block shows the background in effect (made only where told).
  const bool joined = cell.joinedBlock && job.cells != nullptr;
  if (joined) {
    shows(CellRuns::ShownAs(cell, job.pen));
  } else {
    shows(cell);
  }
  // Where no repeat, erase or run of shades can take the cells after it,
  // the changed ones of its run that follow are each that cell again, the
  // pen already there and the look in effect: written here at once.
  if (job.tools.repeat || cell.evenShade || (job.tools.eraseRuns && job.erasable(start))) return;
  const int end = std::min(job.runEnd[start - 1], limit);
  for (; c <= end && job.changed(c); ++c) {
    job.emit([&](auto& sink) { runs_.put(sink, job.pen, cell); });
    job.shows(c, 1, joined ? CellRuns::ShownAs(cell, job.pen) : cell);
  }
}

void RowPainter::row(RowJob& job) const {
  const int w = job.width;
  const int first = job.nextChanged(1, w);
  if (first == 0) return;
  int last = w;
  while (!job.changed(last)) --last;
  const int tail = tailStart(job, first, last);
  const int limit = std::min(last, tail - 1);
  for (int c = first; c <= limit;) {
    if (job.size() >= job.most) return;
    if (job.changed(c)) {
      writeRun(job, c, limit, tail);
    } else {
      gap(job, c, limit);
    }
  }
  if (tail <= w) {
    moveTo(job, tail);
    job.emit([&](auto& sink) {
      runs_.sgrFor(sink, job.pen, job.form[w - 1]);
      runs_.eraseToEnd(sink, job.pen, job.row, tail, job.cells, job.margin);
    });
  }
}

RowJob RowPainter::newJob(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes,
                          RowTools tools, std::string room) const {
  RowJob job;
  job.row = r;
  job.termRow = runs_.termRow(r);
  job.colOffset = runs_.area().left;
  job.termCols = runs_.termCols();
  job.form = form.cells;
  job.runStart = form.runStart.data();
  job.runEnd = form.runEnd.data();
  job.changes = &changes;
  job.width = runs_.cols();
  job.pen = pen;
  job.tools = tools;
  job.out = std::move(room);
  return job;
}

std::size_t RowPainter::tryRow(int r, const Pen& pen, const RowForm& form, const std::vector<char>& changes,
                               RowTools tools, std::size_t most) const {
  RowJob job = newJob(r, pen, form, changes, tools, std::string());
  job.counting = true;
  job.most = most;
  row(job);
  return job.counted;
}

// One changed row, in the shortest of its encodings: each set of tools, and
// each run of cells that has another form in that form where the whole row
// then costs less. Only the bytes are counted until the best is known.
void RowPainter::bestRow(ShownFrame& shown, int r, Pen& pen, std::string& out) const {
  const int w = runs_.cols();
  const std::size_t at = CellIndex(r, 1, w);
  const DrawnCell* want = runs_.wantRow(r);
  RowForm form(want, w);
  std::vector<char> changes(Count(w));
  for (std::size_t i = 0; i < Count(w); ++i) changes[i] = ShowsSame(shown.cells[at + i], want[i]) ? 0 : 1;
  std::size_t bestSize = 0;
  RowTools bestTools;
  // Sets of tools that come to the same in this row (a tool it has no use
  // for) write the same bytes: only the first of them is tried.
  const RowTools used = UsableTools(runs_, form, changes);
  std::vector<RowTools> sets;
  sets.reserve(toolSets_.size());
  for (const RowTools& tools : toolSets_) {
    const RowTools here{tools.eraseTail && used.eraseTail, tools.eraseRuns && used.eraseRuns, tools.repeat && used.repeat};
    if (std::none_of(sets.begin(), sets.end(), [&](const RowTools& s) {
          return s.eraseTail == here.eraseTail && s.eraseRuns == here.eraseRuns && s.repeat == here.repeat;
        })) {
      sets.push_back(here);
    }
  }
  // The row written with one set of tools, into the shown frame.
  const auto writeWith = [&](const RowTools& tools) {
    RowJob job = newJob(r, pen, form, changes, tools, std::move(out));
    job.out.reserve(job.out.size() + kRowRoom);
    job.cells = &shown.cells[at];
    job.margin = &shown.margin;
    row(job);
    pen = job.pen;
    out = std::move(job.out);
  };
  // With one way to write the row and no run to try in its other form,
  // that way is written at once.
  if (sets.size() == 1 && !anyOtherForm(r, form, changes, pen)) {
    writeWith(sets.front());
    return;
  }
  // The sets tried last first (those with the most tools, the shortest as a
  // rule), so that the others can be left unfinished early. Of sets that
  // come to the same the first in the list is kept, as each one tried now
  // is: a set is left unfinished once it costs more than the best so far.
  for (std::size_t k = sets.size(); k-- > 0;) {
    const std::size_t size = tryRow(r, pen, form, changes, sets[k], bestSize == 0 ? static_cast<std::size_t>(-1) : bestSize + 1);
    if (bestSize == 0 || size <= bestSize) bestSize = size, bestTools = sets[k];
  }
  otherForms(r, pen, form, changes, bestTools, bestSize);
  writeWith(bestTools);
}

// True where some run of the row is to be tried in its other form: one
// with a changed cell whose other form could save an attribute change
// (until a run is tried none is in its other form).
bool RowPainter::anyOtherForm(int r, const RowForm& form, const std::vector<char>& changes, const Pen& pen) const {
  const int w = runs_.cols();
  for (int c = 1; c <= w;) {
    const int end = form.runEnd[Count(c - 1)];
    if (otherFormToTry(r, c, end, form, changes, pen)) return true;
    c = end + 1;
  }
  return false;
}

// The other form of the run of equal wanted cells from c to end, where it is
// to be tried: one with a changed cell whose other form could save an
// attribute change.
std::optional<DrawnCell> RowPainter::otherFormToTry(int r, int c, int end, const RowForm& form,
                                                    const std::vector<char>& changes, const Pen& pen) const {
  const int w = runs_.cols();
  const DrawnCell* want = runs_.wantRow(r);
  const bool blockJoins = runs_.caps().blockGlyphJoins && runs_.setup().utf8;
  // Most runs have no other form, or no change: seen first.
  const DrawnCell& first = want[c - 1];
  if (!first.known || (first.blank ? !blockJoins || first.defaultBackground : !first.evenShade)) return std::nullopt;
  if (std::none_of(changes.begin() + c - 1, changes.begin() + end, [](char x) { return x != 0; })) return std::nullopt;
  std::optional<DrawnCell> other = OtherForm(first, runs_.setup().depth, blockJoins);
  if (!other ||
      !JoinsANeighbour(*other, c > 1 ? &form.cells[Count(c - 2)] : nullptr, end < w ? &want[end] : nullptr,
                       c == 1 ? pen.held : std::nullopt)) {
    return std::nullopt;
  }
  return other;
}

// Each run of the row that has another form (the first few) in that form
// where the whole row then costs less than `bestSize`, which it lowers.
void RowPainter::otherForms(int r, const Pen& pen, RowForm& form, const std::vector<char>& changes, RowTools tools,
                            std::size_t& bestSize) const {
  const int w = runs_.cols();
  const DrawnCell* want = runs_.wantRow(r);
  int trials = 0;
  for (int c = 1; c <= w && trials < kMostFormTrials;) {
    const int end = form.runEnd[Count(c - 1)];
    if (const std::optional<DrawnCell> other = otherFormToTry(r, c, end, form, changes, pen)) {
      ++trials;
      // The runs stay: a run of the wanted cells in one form is one still.
      // Not yet tried, the run is in its wanted form until then.
      std::fill_n(form.change(c), end - c + 1, *other);
      const std::size_t size = tryRow(r, pen, form, changes, tools, bestSize);
      if (size < bestSize) {
        bestSize = size;
      } else {
        std::copy(want + c - 1, want + end, form.change(c));
      }
    }
    c = end + 1;
  }
}

// The changed rows' bytes, row by row; `rowsChanged` says which rows differ
// where that is known already.
std::string RowPainter::body(ShownFrame& shown, const std::vector<char>* rowsChanged, std::size_t most) const {
  std::string out;
  Pen pen = PenOf(shown);
  for (int r = 1; r <= runs_.rows() && out.size() <= most; ++r) {
    const bool differs = rowsChanged != nullptr ? (*rowsChanged)[Count(r)] != 0 : !runs_.rowShows(shown, r, r);
    if (differs) bestRow(shown, r, pen, out);
  }
  KeepPen(shown, pen);
  return out;
}

}  // namespace nuvo
