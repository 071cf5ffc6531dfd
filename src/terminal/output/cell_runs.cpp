/*
 * Encodes runs of cells for both painters, with most writing calls in two forms: one appends bytes
 * to a string, the other adds their number to a count. The pen passes from call to call, carrying
 * the cursor, a pending wrap and the look the terminal holds, and both forms must change it alike.
 * A painter can then price a trial and later write exactly what was priced, so a change to one
 * form belongs in its twin too. Cell arrays are indexed by area column, while the pen and its
 * advances use terminal columns.
 */
#include "terminal/output/cell_runs.h"

#include <algorithm>
#include <string_view>

namespace nuvo {
namespace {

constexpr std::string_view kMediumShadeUtf8 = "\u2592";

}  // namespace

// Compares by look and not by equality, so a joined block standing for a blank, or a shade with
// its colours swapped, still counts as right. A cell that is not known never matches.
bool CellRuns::rowShows(const ShownFrame& shown, int shownRow, int wantRow) const {
  const int w = area_.cols;
  const std::size_t from = CellIndex(shownRow, 1, w), to = CellIndex(wantRow, 1, w);
  for (std::size_t i = 0; i < Count(w); ++i) {
    if (!ShowsSame(shown.cells[from + i], want_[to + i])) return false;
  }
  return true;
}

void CellRuns::moveTo(std::string& out, Pen& pen, int row, int col) const {
  // A pen waiting to wrap is not there yet, though its column matches: the next character could
  // land on the following row.
  if (pen.row == termRow(row) && pen.col == termCol(col) && !pen.pendingWrap) return;  // there already
  AppendMotion(out, pen, termRow(row), termCol(col), caps());
  pen.row = termRow(row);
  pen.col = termCol(col);
  pen.pendingWrap = false;
}

void CellRuns::moveTo(std::size_t& bytes, Pen& pen, int row, int col) const {
  if (pen.row == termRow(row) && pen.col == termCol(col) && !pen.pendingWrap) return;  // there already
  bytes += MotionSize(pen, termRow(row), termCol(col), caps());
  pen.row = termRow(row);
  pen.col = termCol(col);
  pen.pendingWrap = false;
}

void CellRuns::sgrFor(std::size_t& bytes, Pen& pen, const DrawnCell& cell) const {
  // Written into a room of its own: what the terminal then holds follows
  // from the very bytes.
  sgrRoom_.clear();
  // The string form does the whole work, pen changes included, so the two forms cannot drift apart
  // here.
  sgrFor(sgrRoom_, pen, cell);
  bytes += sgrRoom_.size();
}

void CellRuns::put(std::size_t& bytes, Pen& pen, const DrawnCell& cell) const {
  sgrFor(bytes, pen, cell);
  bytes += cellBytes(cell);
  // The column never passes the last one. On a terminal 80 wide, a cell put at 80 leaves the pen
  // at 80 with the wrap pending.
  if (pen.col < area_.termCols) {
    ++pen.col;
  } else {
    pen.pendingWrap = true;
  }
}

bool CellRuns::repeat(std::size_t& bytes, Pen& pen, int c, int k, const DrawnCell& cell) const {
  // k includes the cell already written, so k - 1 are left to repeat. A cell of the alternate set
  // is refused because put has already left that set. On false nothing is counted and the pen
  // stays, so the caller must still write the rest.
  if (!caps().repeatChar || k <= 2 || cell.acs) return false;
  const std::size_t rep = motion::CsiSize(k - 1);
  // One-byte text with k = 5 costs 4 bytes as a repeat and 4 as characters, so it is refused; with
  // k = 6 it is 4 against 5, and the repeat wins.
  if (rep >= cell.text.size() * Count(k - 1)) return false;
  bytes += rep;
  Advance(pen, c, k, area_.termCols);
  return true;
}

void CellRuns::shadeRun(std::size_t& bytes, Pen& pen, int c, int k, const DrawnCell& shade) const {
  sgrFor(bytes, pen, shade);
  bytes += caps().enterAcs.size() + Count(k) + caps().exitAcs.size();
  Advance(pen, c, k, area_.termCols);
}

// The pen is const because this erase leaves the cursor where it is: the caller still has to move
// past the k cells.
void CellRuns::erase(std::size_t& bytes, const Pen& pen, int c, int k, DrawnCell* cells) const {
  bytes += motion::CsiSize(k);
  if (cells != nullptr) std::fill_n(cells + c - 1, k, ErasedCell(pen.held ? &*pen.held : nullptr, true));
}

void CellRuns::eraseToEnd(std::size_t& bytes, const Pen& pen, int row, int c, DrawnCell* cells,
                          ShownFrame::Margin* margin) const {
  bytes += 3;  // ESC [ K
  const DrawnCell erased = ErasedCell(pen.held ? &*pen.held : nullptr, true);
  // Column c itself is erased too: with 80 columns and c = 78, three cells are filled.
  if (cells != nullptr) std::fill_n(cells + c - 1, area_.cols - c + 1, erased);
  if (margin != nullptr && area_.rightMargin()) margin->right[Count(row - 1)] = erased;
}

void CellRuns::sgrFor(std::string& out, Pen& pen, const DrawnCell& cell) const {
  if (pen.held) {
    // Most cells are written with what is in effect: seen at once.
    const Look& held = *pen.held;
    // For a blank, neither the foreground nor blink has to match, as neither would be seen.
    const bool foreground = cell.blank || (held.fg == cell.look.fg && held.blink == cell.look.blink);
    if (foreground && (cell.joinedBlock || held.bg == cell.look.bg)) return;
  }
  Look look = cell.look;
  if (cell.blank && pen.held) {
    // A blank shows no foreground: keep what the terminal has.
    look.fg = pen.held->fg;
    look.blink = pen.held->blink;
  }
  // Nor is a joined block's background seen.
  if (cell.joinedBlock && pen.held) look.bg = pen.held->bg;
  if (pen.held && *pen.held == look) return;  // nothing to change
  AppendSgrChange(out, pen.held, look, !cell.blank);
}

void CellRuns::put(std::string& out, Pen& pen, const DrawnCell& cell) const {
  sgrFor(out, pen, cell);
  if (cell.acs) {
    out += caps().enterAcs;
    out += cell.text;
    out += caps().exitAcs;
  } else {
    // A character of a few bytes, each put on at once.
    for (const char byte : cell.text) out.push_back(byte);
  }
  if (pen.col < area_.termCols) {
    ++pen.col;
  } else {
    pen.pendingWrap = true;
  }
}

bool CellRuns::repeat(std::string& out, Pen& pen, int c, int k, const DrawnCell& cell) const {
  if (!caps().repeatChar || k <= 2 || cell.acs) return false;
  const std::size_t rep = 3 + (k - 1 != 1 ? Digits(k - 1) : 0);
  if (rep >= cell.text.size() * Count(k - 1)) return false;
  Csi(out, k - 1, 'b');
  Advance(pen, c, k, area_.termCols);
  return true;
}

// With enter and exit strings of 3 bytes each and no repeat, four shades cost 3 + 4 + 3 = 10 bytes
// against 12 as UTF-8, so the alternate set wins; three cost 9 either way, and a tie stays with
// text.
bool CellRuns::shadesInAcs(const DrawnCell& shade, int count) const {
  const TerminalCapabilities& t = caps();
  if (!t.acsShadeIsText || shade.acs || !shade.evenShade || std::string_view(shade.text) != kMediumShadeUtf8) return false;
  const std::size_t acs = t.enterAcs.size() + Count(count) + t.exitAcs.size();
  const std::size_t text = shade.text.size() * Count(count);
  // One shade is written as text and the repeat makes the others.
  const std::size_t repeated = t.repeatChar ? shade.text.size() + CsiOf(count - 1, 'b').size() : text;
  return acs < std::min(text, repeated);
}

void CellRuns::shadeRun(std::string& out, Pen& pen, int c, int k, const DrawnCell& shade) const {
  sgrFor(out, pen, shade);
  out += caps().enterAcs;
  out.append(Count(k), caps().acsShade);
  out += caps().exitAcs;
  Advance(pen, c, k, area_.termCols);
}

// Blanks carry the cursor along and an erase does not, so each side adds its own way on. With k =
// 11, 5 bytes on from here and none from beyond, 5 + 5 is less than 11; with k = 10 it is a tie
// and the blanks are kept.
bool CellRuns::eraseShorter(int k, std::size_t onFromHere, std::size_t onFromBeyond) const {
  if (!caps().erasesInCurrentBackground || !caps().eraseChars) return false;
  const std::size_t erase = 3 + (k != 1 ? Digits(k) : 0);
  return erase + onFromHere < Count(k) + onFromBeyond;
}

void CellRuns::erase(std::string& out, const Pen& pen, int c, int k, DrawnCell* cells) const {
  Csi(out, k, 'X');
  if (cells != nullptr) std::fill_n(cells + c - 1, k, ErasedCell(pen.held ? &*pen.held : nullptr, true));
}

void CellRuns::eraseToEnd(std::string& out, const Pen& pen, int row, int c, DrawnCell* cells,
                          ShownFrame::Margin* margin) const {
  out += "\x1b[K";
  const DrawnCell erased = ErasedCell(pen.held ? &*pen.held : nullptr, true);
  if (cells != nullptr) std::fill_n(cells + c - 1, area_.cols - c + 1, erased);
  if (margin != nullptr && area_.rightMargin()) margin->right[Count(row - 1)] = erased;
}

// Leaves out the attribute change, which sgrFor counts. It has to match what the string form of
// put appends after that.
std::size_t CellRuns::cellBytes(const DrawnCell& cell) const {
  return cell.text.size() + (cell.acs ? caps().enterAcs.size() + caps().exitAcs.size() : 0);
}

// An erase to the end runs on to the terminal's last column, so area and margin get one
// background. A blue blank at the end beside a black margin therefore gives false.
bool CellRuns::tailReachesMargin(const DrawnCell& end) const {
  const DrawnCell& m = area_.marginWant;
  return !area_.rightMargin() || (end.blank && !m.defaultBackground && end.look.bg == m.look.bg);
}

}  // namespace nuvo
