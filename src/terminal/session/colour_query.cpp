/*
 * Decides whether a terminal is worth asking about its colours, builds the queries, and folds each
 * reply into the depth.
 */
#include "terminal/session/colour_query.h"

namespace nuvo {

bool ShouldQueryColours(std::string_view term, ColourDepth depth) {
  if (depth == ColourDepth::k256 || depth == ColourDepth::kDirect) return false;
  // Only the part before the first dash counts, so "linux-16color" is refused too; with no dash
  // that is the whole name.
  return term.substr(0, term.find('-')) != "linux";
}

std::string ColourQueries() {
  return "\x1bP+q436f\x1b\\"      // XTGETTCAP "Co"
         "\x1b]4;255;?\x1b\\"     // OSC 4: palette entry 255
         "\x1b[c";                // primary device attributes
}

ColourDepth DepthAfterReply(ColourDepth depth, const TerminalReply& reply) {
  switch (reply.kind) {
    case TerminalReply::Kind::kColours: return DepthWithColours(depth, reply.value);
    // Entries count from 0: a reply for entry 255 means 256 colours.
    case TerminalReply::Kind::kPaletteEntry: return DepthWithColours(depth, reply.value + 1);
    case TerminalReply::Kind::kDeviceAttributes:
    case TerminalReply::Kind::kKeyboardFlags:
    case TerminalReply::Kind::kModeReport:
    case TerminalReply::Kind::kTerminalName:
    case TerminalReply::Kind::kSecondaryAttributes:
    case TerminalReply::Kind::kCursorShape: break;
  }
  return depth;
}

}  // namespace nuvo
