/*
 * Renders a screen as text blocks and compares it with text kept earlier. The same two row writers
 * serve both sides: FixtureText joins their output under headings, ParseFixture splits it back
 * into blocks, and CompareScreen renders the live screen again and goes through both line by line.
 * A change to either row format therefore changes what every kept fixture has to contain.
 */
#include "support/screen_text.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "console/cp437.h"

namespace nuvo::testing {
namespace {

// The newline that ends the last row adds no empty line, so the number of lines is the number of
// rows.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string GlyphRows(const ScreenState& state) {
  std::string out;
  for (int row = 1; row <= state.rows; ++row) {
    out += '|';
    for (int col = 1; col <= kColumns; ++col) out += Utf8(Cp437ToUnicode(state.at(row, col).ch));
    out += "|\n";
  }
  return out;
}

std::string ColourRows(const ScreenState& state) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int row = 1; row <= state.rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& cell = state.at(row, col);
      // Codes 32, 0 and 255 all draw nothing, so their foreground cannot be seen and a change in
      // it is no difference.
      const bool blank = cell.ch == 32 || cell.ch == 0 || cell.ch == 255;
      // The mask keeps the index within the sixteen digits; a foreground of 14 is written as 'e'.
      out += blank ? '.' : kHex[cell.fg & 15];
    }
    out += '\n';
  }
  return out;
}

ScreenFixture ParseFixture(const std::string& text) {
  ScreenFixture fixture;
  // Null until the first heading, so rows before one are dropped.
  std::string* section = nullptr;
  for (const std::string& line : SplitLines(text)) {
    // No row is lost here: glyph rows start with a bar, colour rows with a hex digit or a dot.
    if (line.rfind('#', 0) == 0) continue;
    if (line == "glyphs:") {
      section = &fixture.glyphs;
    } else if (line == "colours:") {
      section = &fixture.colours;
    } else if (line.rfind("cursor:", 0) == 0) {
      // "cursor: 2 78" gives row 2, column 78; with no numbers the row stays 0 and the cursor goes
      // unchecked.
      std::istringstream(line.substr(7)) >> fixture.cursorRow >> fixture.cursorCol;
    } else if (section != nullptr && !line.empty()) {
      *section += line + "\n";
    }
  }
  return fixture;
}

ScreenFixture LoadFixture(std::string_view name) {
  const std::string path = std::string(NUVO_FIXTURES) + "/" + std::string(name) + ".screen";
  std::ifstream in(path);
  std::ostringstream text;
  if (in.is_open()) text << in.rdbuf();
  ScreenFixture fixture = ParseFixture(text.str());
  // Set after parsing, which returns a fresh fixture.
  fixture.path = path;
  fixture.found = in.is_open();
  return fixture;
}

std::string FixtureText(const ScreenState& state) {
  return "glyphs:\n" + GlyphRows(state) + "colours:\n" + ColourRows(state) + "cursor: " +
         std::to_string(state.cursorRow) + " " + std::to_string(state.shownCursorCol()) + "\n";
}

std::string CompareScreen(const ScreenState& state, const ScreenFixture& expected) {
  // A fixture with just one block is still compared, and the other is reported as 0 rows.
  if (expected.glyphs.empty() && expected.colours.empty()) {
    return (expected.found ? "no rows in " : "no fixture ") + expected.path +
           "; the screen as it is now (check it by eye, then keep it there after a comment line):\n" +
           FixtureText(state);
  }
  std::ostringstream report;
  auto compare = [&](const char* what, const std::string& actualText, const std::string& expectedText) {
    const auto actual = SplitLines(actualText);
    const auto wanted = SplitLines(expectedText);
    if (actual.size() != wanted.size()) {
      report << what << ": " << actual.size() << " rows, expected " << wanted.size() << "\n";
    }
    // Stops at the shorter text; the surplus shows only in the row counts above.
    for (std::size_t i = 0; i < std::min(actual.size(), wanted.size()); ++i) {
      if (actual[i] != wanted[i]) {
        report << what << " row " << (i + 1) << "\n  actual:   " << actual[i] << "\n  expected: " << wanted[i]
               << "\n";
      }
    }
  };
  compare("glyphs", GlyphRows(state), expected.glyphs);
  compare("colours", ColourRows(state), expected.colours);
  if (expected.cursorRow != 0 &&
      (state.cursorRow != expected.cursorRow || state.shownCursorCol() != expected.cursorCol)) {
    report << "cursor at " << state.cursorRow << "," << state.shownCursorCol() << ", expected "
           << expected.cursorRow << "," << expected.cursorCol << "\n";
  }
  return report.str();
}

// One raw byte a column, so offsets in the result match columns; empty when `from` is past `to`.
std::string RowText(const ScreenState& state, int row, int from, int to) {
  std::string out;
  for (int col = from; col <= to; ++col) out += static_cast<char>(state.at(row, col).ch);
  return out;
}

}  // namespace nuvo::testing
