// What a tap or a click can choose: an item of the picture, a word on one row
// (or a block of rows, like a desktop icon over its label) and the key it
// types. The screens say which items they offer; the console keeps them
// beside the picture and hands them to the back end, which only reports
// where the pointer pressed.
#pragma once

#include <string>

namespace nuvo {

struct PointerItem {
  int row = 1;       // 1..rows of the picture
  int firstCol = 1;  // 1..80, the item's cells run from firstCol to lastCol
  int lastCol = 1;
  char letter = 0;   // the key it types: a command letter in lower case, or a control code (1 leaves the Clock)
  std::string name;  // the word a screen reader says ("File", "Games")
  int lastRow = 0;   // the item's last row when it spans several, from `row` down; 0: `row` alone

  int bottomRow() const { return lastRow == 0 ? row : lastRow; }
  bool covers(int r, int c) const { return r >= row && r <= bottomRow() && c >= firstCol && c <= lastCol; }

  friend bool operator==(const PointerItem&, const PointerItem&) = default;
};

}  // namespace nuvo
