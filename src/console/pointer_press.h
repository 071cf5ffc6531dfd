// What a press of the pointer types: the keys a user could type for the same
// choice, decided by the kind of wait the program is in and the items the
// picture offers.
#pragma once

#include <span>
#include <vector>

#include "console/key.h"
#include "console/pointer.h"

namespace nuvo {

// The kinds of wait a press can meet.
enum class PressWait {
  kNone,    // no wait that reads a press (the program prints, or drops what was typed)
  kAnyKey,  // a wait that any key ends (Pause, the reports' last line)
  kPoll,    // a key poll (the running Clock): an item types its key alone
  kLine,    // a line read: an item types Esc, its key and Enter
};

struct PressOutcome {
  bool endsWait = false;  // like a modifier pressed alone: ends a wait, types nothing
  std::vector<Key> keys;  // typed, in this order
};

// The item at a cell: the first of `items` that covers it, or nothing.
const PointerItem* ItemAt(std::span<const PointerItem> items, int row, int col);

// What a press at `row`, `col` of a picture of `rows` rows does.
PressOutcome PressKeys(PressWait wait, std::span<const PointerItem> items, int rows, int row, int col);

// The key an item types: its letter, or for a control code the code typed
// with Alt on the keypad (as the Clock's hint says: Alt, then 1).
Key ItemKey(const PointerItem& item);

}  // namespace nuvo
