/*
 * Maps pointer presses from window cells to picture cells, and builds the bytes that put the
 * terminal back.
 */
#include "terminal/session/input_path.h"

#include "console/screen_state.h"

namespace nuvo {

std::optional<InputEvent> PointerOnPicture(const InputEvent& e, int top, int left, int pictureRows) {
  if (e.kind != InputKind::kPointer) return e;
  // With top 2, window row 3 becomes picture row 1; rows 1 and 2 give 0 or less and are dropped
  // below.
  const int row = e.row - top;
  const int col = e.col - left;
  if (row < 1 || row > pictureRows || col < 1 || col > kColumns) return std::nullopt;
  return InputEvent::Pointer(row, col);
}

std::string RestoreSequence(const ModePlan& modes, const TerminalCapabilities& caps, bool shapeChanged) {
  std::string s = "\x1b[0m";
  s += modes.leave;
  s += caps.exitAcs;
  s += caps.clearScreen;
  if (shapeChanged && !caps.blockCursor.empty()) s += modes.cursorShape;
  s += caps.showCursor;
  return s;
}

}  // namespace nuvo
