// What a tap or a click can choose: an item of the picture, a word on one row
// whose letter the waiting prompt accepts. The screens say which items they
// offer; the console keeps them beside the picture and hands them to the
// back end, which only reports where the pointer pressed.
#pragma once

#include <string>

namespace nuvo {

struct PointerItem {
  int row = 1;       // 1..rows of the picture
  int firstCol = 1;  // 1..80, the item's cells run from firstCol to lastCol
  int lastCol = 1;
  char letter = 0;   // the command letter it types, lower case
  std::string name;  // the word a screen reader says ("File", "Games")

  friend bool operator==(const PointerItem&, const PointerItem&) = default;
};

}  // namespace nuvo
