/*
 * Runs seven CellRuns calls in pairs, once with a string that receives the bytes and once with a
 * size that only adds them up, and compares the two. For each terminal type with a terminfo entry,
 * 400 trials draw a pen, a cell and one of the calls. Both forms start from copies of the same
 * pen, and SamePen compares where they leave it.
 */
#include "terminal/output/cell_runs.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/frame_check.h"

namespace nuvo {
namespace {

// Compares position, pending wrap and the attributes held. A difference in any of them would make
// the next call's count and bytes drift apart.
bool SamePen(const Pen& a, const Pen& b) {
  return a.row == b.row && a.col == b.col && a.pendingWrap == b.pendingWrap && a.held == b.held;
}

// A row painter's trials are priced by the encoder's counting calls and the
// row kept is written by its writing calls: a count that is not the bytes
// picks another encoding. Random calls from random pens on every terminal
// type: each count is what the same writing call appends, and the pen is left
// alike.
TEST(CellRuns, EachCountIsTheBytesTheSameCallWrites) {
  // A fixed seed makes every run draw the same values. All terminals share the generator, so
  // adding a draw or a terminal type changes the trials after it.
  std::mt19937 rng(20270104);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<DrawnCell> want(Count(kMode12Rows * kColumns));
  for (const std::string& term : check::TerminalTypes()) {
    TerminalCapabilities caps;
    if (!check::CapabilitiesOf(term, &caps)) {
      ADD_FAILURE() << "no terminfo entry for " << term;
      continue;
    }
    const FrameSetup setup{caps, ColourDepth::k256};
    CellRuns runs(setup, want);
    // The window is 4 rows and 6 columns larger than the picture, so picture and terminal columns
    // differ; termCol converts where a call takes the latter.
    runs.place(PaintArea{kMode12Rows, kColumns, 2, 3, kMode12Rows + 4, kColumns + 6, {}});
    const auto randomCell = [&] {
      DrawnCell d;
      d.known = true;
      // A blank is never also a shade, a joined block or an alternate-set character, so the flags
      // and the text agree.
      d.blank = pick(3) == 0;
      d.acs = !d.blank && pick(4) == 0;
      d.text = d.blank ? " " : d.acs ? "a" : pick(2) == 0 ? "x" : "\u2592";
      d.evenShade = !d.blank && !d.acs && pick(2) == 0;
      d.joinedBlock = !d.blank && !d.acs && pick(5) == 0;
      d.look = Look{MapColour(pick(16), ColourDepth::k256, true), MapColour(pick(8), ColourDepth::k256, false),
                    pick(4) == 0};
      return d;
    };
    for (int trial = 0; trial < 400; ++trial) {
      Pen pen;
      if (pick(5) != 0) {
        pen.row = 1 + pick(kMode12Rows + 4);
        pen.col = 1 + pick(kColumns + 6);
        // Waiting to wrap is possible only in the window's last column. One trial in five skips
        // this block and keeps the default pen.
        pen.pendingWrap = pen.col == kColumns + 6 && pick(2) == 0;
      }
      if (pick(4) != 0) pen.held = randomCell().look;
      const DrawnCell cell = randomCell();
      const int row = 1 + pick(kMode12Rows), col = 1 + pick(kColumns), k = 1 + pick(12);
      Pen written = pen, counted = pen;
      std::string out;
      std::size_t bytes = 0;
      // Only repeat returns a result; for the other calls both stay true and compare equal.
      bool wrote = true, countedToo = true;
      const int call = pick(7);
      switch (call) {
        case 0: runs.moveTo(out, written, row, col), runs.moveTo(bytes, counted, row, col); break;
        case 1: runs.sgrFor(out, written, cell), runs.sgrFor(bytes, counted, cell); break;
        case 2: runs.put(out, written, cell), runs.put(bytes, counted, cell); break;
        case 3:
          wrote = runs.repeat(out, written, runs.termCol(col), k, cell);
          countedToo = runs.repeat(bytes, counted, runs.termCol(col), k, cell);
          break;
        case 4:
          runs.shadeRun(out, written, runs.termCol(col), k, cell);
          runs.shadeRun(bytes, counted, runs.termCol(col), k, cell);
          break;
        case 5: runs.erase(out, written, col, k, nullptr), runs.erase(bytes, counted, col, k, nullptr); break;
        default:
          runs.eraseToEnd(out, written, row, col, nullptr, nullptr);
          runs.eraseToEnd(bytes, counted, row, col, nullptr, nullptr);
      }
      EXPECT_EQ(bytes, out.size()) << term << " call " << call << " trial " << trial;
      EXPECT_EQ(wrote, countedToo) << term << " call " << call << " trial " << trial;
      EXPECT_TRUE(SamePen(written, counted)) << term << " call " << call << " trial " << trial;
    }
  }
}

}  // namespace
}  // namespace nuvo
