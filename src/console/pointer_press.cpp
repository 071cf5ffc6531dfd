/*
 * Turns a pointer press into the keys that would make the same choice, by finding the item under
 * the cell and wrapping its key to suit the current wait. An empty outcome means the press has no
 * effect.
 */
#include "console/pointer_press.h"

#include "console/screen_state.h"

namespace nuvo {

const PointerItem* ItemAt(std::span<const PointerItem> items, int row, int col) {
  for (const PointerItem& item : items) {
    if (item.covers(row, col)) return &item;
  }
  return nullptr;
}

// Control codes go in as Alt codes so that the line editor enters them as characters: Char(3)
// would map to kBreak there.
Key ItemKey(const PointerItem& item) {
  const auto code = static_cast<std::uint8_t>(item.letter);
  return code < 32 ? Key::AltCode(code) : Key::Char(code);
}

PressOutcome PressKeys(PressWait wait, std::span<const PointerItem> items, int rows, int row, int col) {
  // Checked before the kind of wait, so a press outside the picture does not end even an any-key
  // wait.
  if (row < 1 || row > rows || col < 1 || col > kColumns) return {};
  switch (wait) {
    case PressWait::kNone: return {};
    case PressWait::kAnyKey: return PressOutcome{true, {}};
    case PressWait::kPoll:
      if (const PointerItem* item = ItemAt(items, row, col)) return PressOutcome{false, {ItemKey(*item)}};
      return {};
    case PressWait::kLine:
      if (const PointerItem* item = ItemAt(items, row, col)) {
        // Esc first: whatever was typed at the prompt goes, and the line is the letter alone.
        return PressOutcome{false, {Key::Char(code::kEsc), ItemKey(*item), Key::Char(code::kEnter)}};
      }
      return {};
  }
  return {};
}

}  // namespace nuvo
