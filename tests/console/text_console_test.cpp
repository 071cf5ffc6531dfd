// The print, wrap, scroll and fit rules, and the line editor, on the model.
#include "console/text_console.h"

#include <gtest/gtest.h>

#include "headless/headless_backend.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::RowText;

class ConsoleTest : public ::testing::Test {
 protected:
  // Most tests run in mode 12, with 30 rows; the one about the mode switch builds its own console
  // to see the start-up state.
  void SetUp() override { console.SetDisplayMode(12); }
  std::string cells(int row, int from, int to) { return RowText(console.state(), row, from, to); }
  int row() const { return console.state().cursorRow; }
  int col() const { return console.state().cursorCol; }

  // Must stay above console, which is built from it: members are constructed in the order they are
  // declared.
  HeadlessBackend backend;
  TextConsole console{backend};
};

TEST_F(ConsoleTest, FullRowPrintLinesAdvanceOneRowEachWithoutScrolling) {
  console.MoveCursor(29, 1);
  console.PrintText("keep");
  console.MoveCursor(1, 1);
  // Each text fills its row and leaves a pending wrap, and the line end must use that up and not
  // add a second row. Row 28 is printed with i = 27, and 27 % 26 = 1 gives B.
  for (int i = 0; i < 28; ++i) console.PrintLine(std::string(80, static_cast<char>('A' + i % 26)));
  EXPECT_EQ(row(), 29);
  EXPECT_EQ(col(), 1);
  EXPECT_EQ(cells(1, 1, 80), std::string(80, 'A'));
  EXPECT_EQ(cells(28, 1, 80), std::string(80, 'B'));
  EXPECT_EQ(cells(29, 1, 4), "keep");
}

TEST_F(ConsoleTest, PendingWrapPutsTheNextTextOnTheNextRow) {
  console.MoveCursor(5, 1);
  console.PrintText(std::string(80, 'x'));
  // Column 81 stands for a full row whose wrap is still to come; the cursor shown stays at 80.
  EXPECT_EQ(col(), 81);
  EXPECT_EQ(console.state().shownCursorCol(), 80);
  console.PrintText("");  // an empty text never causes a line end
  EXPECT_EQ(col(), 81);
  console.PrintText("y");
  EXPECT_EQ(cells(6, 1, 1), "y");

  console.MoveCursor(10, 1);
  console.PrintText(std::string(80, 'x'));
  console.PrintLine("");
  // Row 11 and not 12: the pending wrap and the line end together make one step.
  EXPECT_EQ(row(), 11);
  EXPECT_EQ(col(), 1);
}

struct FitCase {
  int col;
  int length;
  int firstRow;  // row the text starts on, printed from row 5
  int firstCol;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.length << " cells from column " << c.col << ": from row " << c.firstRow << ", column " << c.firstCol;
}

// ConsoleTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FitRuleTest : public ConsoleTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRuleTest, TextStartsWhereTheFitRuleSays) {
  const FitCase& c = GetParam();
  console.MoveCursor(5, c.col);
  console.PrintText(std::string(static_cast<std::size_t>(c.length), 'z'));
  EXPECT_EQ(console.state().at(c.firstRow, c.firstCol).ch, 'z');
  // A blank just before the start shows that the text didn't begin further left. At column 1 there
  // is no such cell to look at.
  if (c.firstCol > 1) {
    EXPECT_EQ(console.state().at(c.firstRow, c.firstCol - 1).ch, ' ');
  }
}

// Ten cells from column 71 end at 71 + 10 - 1 = 80 and fit; from column 72 they would end at 81,
// so the whole text moves down and is not split.
INSTANTIATE_TEST_SUITE_P(Cases, FitRuleTest,
                         ::testing::Values(FitCase{71, 10, 5, 71},    // exactly fills the row
                                           FitCase{72, 10, 6, 1},     // one too many: next row
                                           FitCase{1, 100, 5, 1}),    // at column 1 it wraps
                         [](const auto& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // first case becomes Column71_10Cells.
                           return "Column" + std::to_string(i.param.col) + "_" + std::to_string(i.param.length) +
                                  "Cells";
                         });

TEST_F(ConsoleTest, HundredCharactersFromColumnOneFillARowAndTwentyCells) {
  console.MoveCursor(3, 1);
  console.PrintText(std::string(100, 'w'));
  EXPECT_EQ(cells(3, 1, 80), std::string(80, 'w'));
  EXPECT_EQ(cells(4, 1, 21), std::string(20, 'w') + " ");
  EXPECT_EQ(row(), 4);
  EXPECT_EQ(col(), 21);
}

TEST_F(ConsoleTest, LineEndAtTheBottomScrollsRowsOneTo29Only) {
  console.MoveCursor(1, 1);
  console.PrintText("top");
  console.MoveCursor(2, 1);
  console.PrintText("second");
  console.MoveCursor(30, 1);
  console.PrintText("last");
  console.MoveCursor(29, 1);
  // The text is written on row 29 first, then the line end scrolls it up to row 28 and leaves row
  // 29 blank. Row 30 lies outside the scrolled area.
  console.PrintLine("bottom");
  EXPECT_EQ(cells(1, 1, 6), "second");
  EXPECT_EQ(cells(28, 1, 6), "bottom");
  EXPECT_EQ(cells(29, 1, 6), "      ");
  EXPECT_EQ(cells(30, 1, 4), "last");
  EXPECT_EQ(row(), 29);

  console.MoveCursor(30, 10);
  // A line end on row 30 scrolls the same 29 rows and puts the cursor on row 29, so "bottom" moves
  // from row 28 to 27.
  console.PrintLine("");
  EXPECT_EQ(row(), 29);
  EXPECT_EQ(cells(27, 1, 6), "bottom");
  EXPECT_EQ(cells(30, 1, 4), "last");
}

TEST_F(ConsoleTest, ModeSwitchBlanksAndSetsColour15OnlyTheFirstTime) {
  HeadlessBackend fresh;
  TextConsole startUp(fresh);
  EXPECT_EQ(startUp.state().rows, 25);
  // In the start-up mode 20 is accepted as 16 + 4: colour 4 with blink. Mode 12 refuses 16 and
  // above.
  startUp.SetColour(20);
  startUp.PrintText("blink");
  EXPECT_TRUE(startUp.state().at(1, 1).blink);
  EXPECT_EQ(startUp.state().at(1, 1).fg, 4);
  startUp.SetDisplayMode(12);
  EXPECT_EQ(startUp.state().rows, 30);
  EXPECT_EQ(startUp.state().colour, 15);
  EXPECT_EQ(startUp.state().at(1, 1).ch, ' ');

  startUp.SetColour(3);
  startUp.MoveCursor(7, 9);
  startUp.PrintText("kept");
  // Asking for the mode already in effect changes nothing: colour, text and cursor stay, the
  // cursor at 9 + 4 = 13.
  startUp.SetDisplayMode(12);
  EXPECT_EQ(startUp.state().colour, 3);
  EXPECT_EQ(RowText(startUp.state(), 7, 9, 12), "kept");
  EXPECT_EQ(startUp.state().cursorCol, 13);
}

TEST_F(ConsoleTest, ClearScreenBlanksRow30AndKeepsTheColour) {
  console.SetColour(4);
  console.MoveCursor(30, 80);
  // Column 80 of row 30 is the last cell; printing there must not scroll, and clearing must reach
  // it.
  console.PrintText("x");
  console.ClearScreen();
  EXPECT_EQ(console.state().at(30, 80).ch, ' ');
  EXPECT_EQ(console.state().colour, 4);
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(col(), 1);
}

TEST_F(ConsoleTest, OutOfRangeValuesAreIllegalFunctionCalls) {
  // One step outside each limit is tried: rows run from 1 to 30 and columns end at 80. A pending
  // wrap may hold column 81, but a caller can't move there.
  EXPECT_THROW(console.MoveCursor(31, 1), FatalCondition);
  EXPECT_THROW(console.MoveCursor(0, 1), FatalCondition);
  EXPECT_THROW(console.MoveCursor(1, 81), FatalCondition);
  EXPECT_THROW(console.SetColour(16), FatalCondition);
  EXPECT_THROW(console.SetColour(-1), FatalCondition);
  EXPECT_THROW(console.SetDisplayMode(13), FatalCondition);
  EXPECT_THROW(console.Pause(-1), FatalCondition);
  // EXPECT_THROW checks only the type, so the call is made once more to read the message.
  try {
    console.MoveCursor(31, 1);
  } catch (const FatalCondition& fatal) {
    EXPECT_EQ(fatal.message, "Illegal function call");
  }
}

}  // namespace
}  // namespace nuvo
