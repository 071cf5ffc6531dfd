// The pieces screens are drawn from: glyph runs, draw-list steps and the
// standard window box.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/colours.h"
#include "console/text_console.h"

namespace nuvo {

constexpr char kBlock = static_cast<char>(219);  // full block
constexpr char kShade = static_cast<char>(177);  // medium shade

std::string Blocks(int count);
std::string Shades(int count);
std::string Blanks(int count);
// A body row of a box: `count` full blocks and one shade cell.
std::string BlocksThenShade(int count);

// Leaves the colour as it is.
constexpr int kInEffect = -1;
// Prints where the cursor stands, with no MoveCursor.
constexpr int kAtCursor = 0;

enum class End { kLine, kStay };

// One row of a draw list: MoveCursor, SetColour, then PrintLine or
// PrintText. A range of rows is one print per row, top to bottom. With
// firstRow kAtCursor there is no MoveCursor: the text is printed `repeat`
// times where the cursor stands.
struct Step {
  int firstRow;
  int lastRow;
  int col;
  int colour;
  std::string text;
  End end;
  int repeat = 1;
};

inline Step Line(int row, int col, int colour, std::string text) {
  return Step{row, row, col, colour, std::move(text), End::kLine};
}
inline Step Lines(int firstRow, int lastRow, int col, int colour, std::string text) {
  return Step{firstRow, lastRow, col, colour, std::move(text), End::kLine};
}
inline Step Stay(int row, int col, int colour, std::string text) {
  return Step{row, row, col, colour, std::move(text), End::kStay};
}
// Prints at the cursor `times` times, each a PrintLine.
inline Step LinesAtCursor(int times, int colour, std::string text) {
  return Step{kAtCursor, kAtCursor, kAtCursor, colour, std::move(text), End::kLine, times};
}

void Draw(TextConsole& console, std::initializer_list<Step> steps);
void Draw(TextConsole& console, const Step& step);

// The standard box: a green title bar at row `top` with the title in yellow
// at `titleCol`, dark grey body rows to `lastBody` each ending in a shade
// cell, and a shade row one column right under the body. Leaves dark grey in effect.
void Window(TextConsole& console, int top, int left, int width, int lastBody, std::string_view title,
            int titleCol);

// A word a press can choose: `word` as drawn from `row`, `col`, typing
// `letter` (in lower case, whichever case it is drawn in). Marked on the
// console beside the prints that draw it; the screen's prompt offers it
// when one of its rules takes the letter.
PointerItem WordItem(int row, int col, std::string_view word, char letter);
void MarkWord(TextConsole& console, int row, int col, std::string_view word, char letter);
// A block of rows a press can choose, like a desktop icon over its label.
void MarkBlock(TextConsole& console, int firstRow, int lastRow, int firstCol, int lastCol, std::string_view name,
               char letter);

}  // namespace nuvo
