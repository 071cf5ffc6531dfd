// Screens as text: one block of glyph rows and one of colour digits, so that
// expected screens can be kept as fixtures a person can read and check.
#pragma once

#include <string>
#include <string_view>

#include "console/screen_state.h"

namespace nuvo::testing {

// Each row between bars: |....80 glyphs....|, one row a line.
std::string GlyphRows(const ScreenState& state);
// One hex digit a cell for its colour; '.' for a blank, which shows black.
std::string ColourRows(const ScreenState& state);

struct ScreenFixture {
  bool found = false;  // false: there is no such file
  std::string path;
  std::string glyphs;
  std::string colours;
  int cursorRow = 0;  // 0: not given
  int cursorCol = 0;
};

// Reads tests/fixtures/<name>.screen: "glyphs:" then the rows, "colours:"
// then the rows, and optionally "cursor: ROW COL". Lines starting with '#'
// are comments.
ScreenFixture LoadFixture(std::string_view name);
// The same from the file's text.
ScreenFixture ParseFixture(const std::string& text);

// The screen as a fixture file holds it, cursor included.
std::string FixtureText(const ScreenState& state);

// Empty when they agree; otherwise a report of the rows that differ. For a
// fixture not written yet (no file, or a file without rows) the report is
// the whole screen as a fixture, to be checked by eye and kept in the file.
std::string CompareScreen(const ScreenState& state, const ScreenFixture& expected);

// The text of one row, columns `from` to `to`, as code page 437 bytes.
std::string RowText(const ScreenState& state, int row, int from = 1, int to = kColumns);

}  // namespace nuvo::testing

#define EXPECT_SCREEN(state, fixtureName)                                                   \
  do {                                                                                      \
    const std::string nuvo_report_ =                                                        \
        ::nuvo::testing::CompareScreen((state), ::nuvo::testing::LoadFixture(fixtureName)); \
    EXPECT_TRUE(nuvo_report_.empty()) << "screen differs from " << (fixtureName) << "\n"    \
                                      << nuvo_report_;                                      \
  } while (0)
