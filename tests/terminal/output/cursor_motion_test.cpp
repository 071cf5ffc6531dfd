#include "terminal/output/cursor_motion.h"

#include <gtest/gtest.h>

#include <random>

#include "support/frame_check.h"

namespace nuvo {
namespace {

// The cheapest moves, as bytes: line feeds and a carriage return, counted
// moves, an absolute one, and the carriage return out of a pending wrap.
TEST(CursorMotion, TheCheapestMoveForEachDistance) {
  TerminalCapabilities caps;
  ASSERT_TRUE(check::CapabilitiesOf("xterm-256color", &caps));
  struct Case {
    Pen pen;
    int row, col;
    const char* bytes;
  };
  const Case cases[] = {
      {{5, 10, false, {}}, 5, 10, ""},
      {{5, 10, false, {}}, 6, 1, "\n\r"},
      {{5, 10, false, {}}, 7, 10, "\n\n"},
      {{5, 10, false, {}}, 5, 30, "\x1b[20C"},
      {{5, 10, false, {}}, 5, 8, "\b\b"},
      {{5, 10, false, {}}, 20, 10, "\x1b[15B"},
      {{0, 0, false, {}}, 12, 40, "\x1b[12;40H"},
      {{0, 0, false, {}}, 1, 1, "\x1b[H"},
      {{5, 80, true, {}}, 6, 1, "\r\n"},
      {{30000, 5, false, {}}, 32000, 5, "\x1b[2000B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Motion(c.pen, c.row, c.col, caps), c.bytes) << c.pen.row << "," << c.pen.col << " -> " << c.row << "," << c.col;
  }
}

// Where k cells written from column c leave the pen in a terminal 80 wide:
// on the column after the run, or, where the run reaches the last column
// (or would run past it), in the last column waiting to wrap.
TEST(CursorMotion, AdvanceWaitsToWrapOnlyWhereARunReachesTheLastColumn) {
  struct Case {
    int c, k;
    int col;
    bool pendingWrap;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, 2, false, "one cell at the first column"},
      {70, 9, 79, false, "ending two short of the last column"},
      {70, 10, 80, false, "ending one short: the cursor in the last column, not waiting"},
      {79, 1, 80, false, "one cell one short of the last column"},
      {71, 10, 80, true, "ending in the last column"},
      {80, 1, 80, true, "one cell in the last column"},
      {75, 10, 80, true, "running past the last column: it stops there, waiting"},
      {1, 80, 80, true, "the whole row"},
  };
  for (const Case& c : cases) {
    Pen pen{12, c.c, false, Look{}};
    Advance(pen, c.c, c.k, 80);
    EXPECT_EQ(pen.row, 12) << c.what;
    EXPECT_EQ(pen.col, c.col) << c.what;
    EXPECT_EQ(pen.pendingWrap, c.pendingWrap) << c.what;
    EXPECT_TRUE(pen.held.has_value()) << c.what << ": the attributes in effect stay";
  }
}

// What a move is counted at is what its bytes are, for every terminal type
// of the suite, from pens anywhere (not known, waiting to wrap) to anywhere,
// in windows up to 65535 wide.
TEST(CursorMotion, TheCountedSizeIsTheBytesSize) {
  std::mt19937 rng(5);
  for (const std::string& term : check::TerminalTypes()) {
    TerminalCapabilities caps;
    if (!check::CapabilitiesOf(term, &caps)) continue;
    for (int i = 0; i < 4000; ++i) {
      const int limit = i % 2 == 0 ? 40 : 65535;
      const auto any = [&] { return 1 + static_cast<int>(rng() % static_cast<unsigned>(limit)); };
      Pen pen{i % 7 == 0 ? 0 : any(), any(), i % 5 == 0, {}};
      if (pen.row == 0) pen.col = 0;
      const int row = i % 3 == 0 ? pen.row : any(), col = i % 4 == 0 ? 1 : any();
      if (row == 0) continue;
      ASSERT_EQ(MotionSize(pen, row, col, caps), Motion(pen, row, col, caps).size())
          << term << ": " << pen.row << "," << pen.col << (pen.pendingWrap ? " wrapping" : "") << " -> " << row << ","
          << col;
    }
  }
}

}  // namespace
}  // namespace nuvo
