/*
 * Turns draw-list steps into console calls, and builds the glyph strings and pointer items that go
 * with them. Steps run strictly in list order, because a later print covers an earlier one and the
 * cursor and colour left by one step carry into the next. The marking functions print nothing;
 * they only hand the console an item.
 */
#include "screens/draw.h"

namespace nuvo {

// The count must not be negative: the cast would make it a huge size and the string constructor
// would throw.
std::string Blocks(int count) { return std::string(static_cast<std::size_t>(count), kBlock); }
std::string Shades(int count) { return std::string(static_cast<std::size_t>(count), kShade); }
std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }
std::string BlocksThenShade(int count) { return Blocks(count) + kShade; }

void Draw(TextConsole& console, const Step& step) {
  auto print = [&] {
    if (step.end == End::kLine) {
      console.PrintLine(step.text);
    } else {
      console.PrintText(step.text);
    }
  };
  // Here lastRow and col are not read; in the row loop below, repeat is not.
  if (step.firstRow == kAtCursor) {
    if (step.colour != kInEffect) console.SetColour(step.colour);
    for (int i = 0; i < step.repeat; ++i) print();
    return;
  }
  for (int row = step.firstRow; row <= step.lastRow; ++row) {
    console.MoveCursor(row, step.col);
    if (step.colour != kInEffect) console.SetColour(step.colour);
    print();
  }
}

void Draw(TextConsole& console, std::initializer_list<Step> steps) {
  for (const Step& step : steps) Draw(console, step);
}

void Window(TextConsole& console, int top, int left, int width, int lastBody, std::string_view title,
            int titleCol) {
  // The title follows the bar because it prints over it. With left 5 and width 20 the bar fills
  // columns 5 to 24, while the body and the shade row both end at column 25.
  Draw(console, {
                    Line(top, left, kGreen, Blocks(width)),
                    Line(top, titleCol, kYellow, std::string(title)),
                    Lines(top + 1, lastBody, left, kDarkGrey, BlocksThenShade(width)),
                    Line(lastBody + 1, left + 1, kDarkGrey, Shades(width)),
                });
}

namespace {

char LowerCase(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; }

}  // namespace

PointerItem WordItem(int row, int col, std::string_view word, char letter) {
  // The last column is inclusive: a four-letter word at column 10 ends at 13.
  return PointerItem{row, col, col + static_cast<int>(word.size()) - 1, LowerCase(letter), std::string(word)};
}

void MarkWord(TextConsole& console, int row, int col, std::string_view word, char letter) {
  console.markItem(WordItem(row, col, word, letter));
}

void MarkBlock(TextConsole& console, int firstRow, int lastRow, int firstCol, int lastCol, std::string_view name,
               char letter) {
  console.markItem(PointerItem{firstRow, firstCol, lastCol, LowerCase(letter), std::string(name), lastRow});
}

}  // namespace nuvo
