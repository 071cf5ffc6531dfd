// The value services on a console: numbers by the print rules.
#include "screens/console_values.h"

#include <gtest/gtest.h>

#include "headless/headless_backend.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

TEST(PrintNumber, PrintsTheNumberAndOneBlankByThePrintRules) {
  HeadlessBackend backend;
  TextConsole console(backend);
  console.SetDisplayMode(12);
  console.MoveCursor(7, 23);
  console.PrintText("05 ");
  PrintNumber(console, 9, false);
  PrintNumber(console, 2024, true);
  EXPECT_EQ(testing::RowText(console.state(), 7, 23, 35), "05  9  2024  ");
  EXPECT_EQ(console.state().cursorRow, 8);
  // The fit rule counts the trailing blank: " 12 " does not fit at column 78.
  console.MoveCursor(10, 78);
  PrintNumber(console, 12, false);
  EXPECT_EQ(testing::RowText(console.state(), 11, 1, 4), " 12 ");
}

}  // namespace
}  // namespace nuvo
