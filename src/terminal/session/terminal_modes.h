// The modes the back end changes in the terminal beyond the picture, and how
// each is given back. The first frame asks the terminal what it has (ahead of
// the device attributes request that ends every batch of queries); once the
// answers are in, the plan says what to send on the way in (and again after a
// stop) and what to send on every way out.
//
// - The progressive keyboard protocol (CSI u): where the terminal answers
//   the flags query, the flags for disambiguated keys, event types, all keys
//   as escape codes and their text are pushed, and popped on the way out.
// - xterm's Alt modes 1036 and 1039 (Meta and Alt send Esc): only where the
//   keyboard protocol is not in use, and only to a terminal that reported
//   them reset (set them, reset them again after) or that is xterm and did
//   not report them (XTSAVE before, XTRESTORE after). A mode reported set,
//   unknown or fixed is left alone.
// - Synchronized output (mode 2026): used where reported known.
// - The cursor shape (DECRQSS): put back as reported where the program sets
//   one (xterm takes DECSCUSR 0 as a block whatever its cursorUnderLine says).
// - Keypad transmit mode, where the entry has it: set from the first frame
//   on, so that the keys come as the entry's key strings say.
// - Mouse button presses in the SGR form (modes 1000 and 1006): from the
//   first frame on where the entry has kmous, otherwise once the terminal
//   answers as one that reports the mouse (it knows mode 1006, or it is
//   xterm); never where the user keeps the mouse for the terminal.
// - Bracketed paste (mode 2004): from the first frame on, so that a paste
//   comes marked and is typed as text (the key decoder), never as keys.
//   A terminal that does not know the mode ignores it.
// - The window's title: where the table of terminals says the terminal
//   keeps a title stack (by its entry before the first frame, else by its
//   XTVERSION answer), the title is pushed, set to "Nuvo" and popped on the
//   way out; elsewhere it is left alone, as it could not be given back.
// - Full blocks as the glyph U+2588: where the terminal's name (XTVERSION)
//   is one the table of terminals (terminal_features.h) says draws the
//   block elements itself, so that the glyph fills the cell edge to edge.
#pragma once

#include <string>

#include "terminal/input/key_decoder.h"

namespace nuvo {

// What the terminal's answers said; a mode's state is -1 until it is reported.
struct TerminalAnswers {
  bool keyboardProtocol = false;
  int metaSendsEscape = -1;  // DECRQM state of mode 1036
  int altSendsEscape = -1;   // mode 1039
  int synchronizedOutput = -1;  // mode 2026
  int sgrMouse = -1;            // mode 1006
  bool xterm = false;  // XTVERSION "XTerm(...)" or secondary attributes of type 41
  int cursorShape = -1;  // DECSCUSR value in effect before the program changed it
  bool drawsBlocks = false;  // XTVERSION names a terminal that draws U+2588 edge to edge
  bool titleStack = false;   // XTVERSION names a terminal that keeps a title stack

  void take(const TerminalReply& reply);
};

// Whether the program takes the mouse: never (the user keeps it for the
// terminal), where the terminal answers as one that reports it, or from the
// start (the entry says the terminal reports it).
enum class MouseUse { kNever, kIfAnswered, kAlways };

// The modes the entry and the user say to set, known before any answer.
struct EntryModes {
  std::string keypadTransmit;  // smkx
  std::string keypadLocal;     // rmkx
  MouseUse mouse = MouseUse::kNever;
  bool titleStack = false;  // the entry's terminal keeps a title stack (the table of terminals)
};

// Bracketed paste, on with the first frame and off on every way out.
struct PasteModes {
  std::string enter;
  std::string leave;
};
PasteModes BracketedPasteModes();

// The window's title while the program runs: the user's pushed on the
// terminal's title stack and "Nuvo" set, then popped on every way out.
// Nothing where the terminal keeps no title stack.
struct TitleModes {
  std::string enter;
  std::string leave;
};
TitleModes WindowTitleModes(bool titleStack);

struct ModePlan {
  bool keyboardProtocol = false;
  bool synchronizedOutput = false;
  bool blockGlyphJoins = false;  // full blocks may be drawn as U+2588 (never turns the entry's off)
  bool mouse = false;  // button presses are reported
  bool title = false;  // the window is named "Nuvo", its title pushed and popped
  std::string enter;  // on the way in, and after every stop
  std::string leave;  // on every way out, stops included
  // Puts back the cursor shape the terminal reported, or the terminal's
  // default (DECSCUSR 0) where it did not say.
  std::string cursorShape = "\x1b[0 q";
};

// The queries, without the device attributes request that ends them.
std::string ModeQueries();

// The entry's modes come first on the way in and last on the way out, so
// that a plan made once the answers are in only adds to one made before.
ModePlan PlanModes(const TerminalAnswers& answers, const EntryModes& entry = {});

// What `now` sends on the way in that `was` did not.
std::string ModesAdded(const ModePlan& was, const ModePlan& now);

}  // namespace nuvo
