// The grammar of the terminal's answers to the back end's queries, apart
// from the keys: the key decoder's byte state machine gathers a control
// sequence or string and hands it here to learn whether it is a reply, and
// which.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvo {

// A terminal's answer to a query:
//   kColours             how many colours it has (XTGETTCAP for "Co" or "colors"); value: the number
//   kPaletteEntry        that it has a palette entry (OSC 4); value: the entry's index
//   kDeviceAttributes    its primary device attributes, which end every batch of queries
//   kKeyboardFlags       the progressive keyboard protocol's flags (CSI ? flags u); value: the flags
//   kModeReport          a DECRQM answer (CSI ? mode ; state $ y); mode: the mode,
//                        value: its state (0 unknown, 1 set, 2 reset, 3 always set, 4 always reset)
//   kTerminalName        its name and version (XTVERSION, DCS > | text ST); text: the text
//   kSecondaryAttributes its secondary device attributes (CSI > Pp ; Pv ; Pc c);
//                        value: Pp (the terminal's type), mode: Pv (its version)
//   kCursorShape         the cursor shape in effect (DECRQSS for DECSCUSR, DCS 1 $ r Ps SP q ST); value: Ps
struct TerminalReply {
  enum class Kind {
    kColours,
    kPaletteEntry,
    kDeviceAttributes,
    kKeyboardFlags,
    kModeReport,
    kTerminalName,
    kSecondaryAttributes,
    kCursorShape,
  };
  Kind kind = Kind::kDeviceAttributes;
  int value = 0;
  int mode = 0;
  std::string text{};
  friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

// The kind's name, for messages and tests.
const char* ReplyKindName(TerminalReply::Kind kind);

// The reply a CSI sequence is, by its parameter and intermediate bytes and
// its final byte; nothing when it is none (a key, or something else).
std::optional<TerminalReply> ReplyOfCsi(std::string_view seq, unsigned char finalByte);

// How the start of a device control string stands: the start of a reply
// of ours, possibly one once more bytes come, or none (ESC P was Alt+P).
enum class DcsShape { kReply, kMaybe, kNot };
DcsShape ShapeOfDcs(std::string_view begun);

// The start of an operating system command's body is that of a reply of ours.
bool OscBeginsReply(std::string_view begun);

// The reply a whole device control string (osc false) or operating system
// command (osc true) is, by its body; nothing for unknown capabilities and
// other commands.
std::optional<TerminalReply> ReplyOfString(std::string_view body, bool osc);

}  // namespace nuvo
