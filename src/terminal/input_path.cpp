/*
 * Joins the restoring sequences in a fixed order: attributes reset first, screen cleared after
 * modes.leave, cursor shown last.
 */
#include "terminal/input_path.h"

namespace nuvo {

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
