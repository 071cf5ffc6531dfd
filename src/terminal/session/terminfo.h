// The few terminfo facts the terminal back end uses, read once at start.
// Kept apart so that nothing else sees the macros of <term.h>.
#pragma once

#include <string>
#include <vector>

#include "terminal/input/key_strings.h"

namespace nuvo {

struct TerminalCapabilities {
  int colours = 0;
  bool rgb = false;  // the entry says it takes direct (24-bit) colour
  bool canMoveCursor = false;
  std::string clearScreen;
  std::string hideCursor;
  std::string showCursor;
  std::string veryVisibleCursor;  // cvvis: the other shape where there is no Ss
  std::string blockCursor;      // DECSCUSR-style shapes, empty without Ss
  std::string underlineCursor;
  std::string resetCursor;      // Se
  std::string bellSound;
  std::string enableAcs;  // enacs: makes the alternate set ready, sent once
  std::string enterAcs;
  std::string exitAcs;
  // What shows the solid block ('0') and the checkerboard ('a') in the
  // alternate character set; 0 where the entry has none.
  char acsBlock = 0;
  char acsShade = 0;
  int defaultLines = 0;
  int defaultColumns = 0;
  // Erases and moves the frame writer may use: each is true only where the
  // entry has it, in its usual ANSI form (the writer sends those bytes).
  bool erasesInCurrentBackground = false;  // bce
  bool eraseLine = false;                  // el   ESC [ K
  bool eraseChars = false;                 // ech  ESC [ n X
  bool repeatChar = false;                 // rep  c ESC [ n-1 b
  bool columnAbsolute = false;             // hpa  ESC [ n G
  bool rowAbsolute = false;                // vpa  ESC [ n d
  bool cursorForward = false;              // cuf  ESC [ n C
  bool cursorBack = false;                 // cub  ESC [ n D
  bool cursorUp = false;                   // cuu  ESC [ n A
  bool cursorDown = false;                 // cud  ESC [ n B
  bool backspace = false;                  // cub1 BS
  bool carriageReturn = false;             // cr   CR
  bool lineFeed = false;                   // cud1 LF
  // Scrolling, for a picture that moved up by whole rows.
  bool scrollRegion = false;   // csr  ESC [ t;b r
  bool scrollUp = false;       // indn ESC [ n S
  bool indexLineFeed = false;  // ind  LF at the bottom row scrolls
  // What cnorm does beyond showing the cursor (ESC [ ? 25 h at its end) is
  // kept by civis (ESC [ ? 25 l): once sent, ESC [ ? 25 h alone shows it again.
  bool showCursorTail = false;
  // The terminal draws U+2588 edge to edge: a full block glyph joins its
  // neighbours like a blank of its colour.
  bool blockGlyphJoins = false;
  // The alternate set's checkerboard is the terminal's U+2592 itself (a
  // multiplexer that turns it into that character): a run of medium shades
  // may be sent in the alternate set.
  bool acsShadeIsText = false;
  // Keypad transmit mode (smkx, rmkx): the terminal sends the key strings
  // its entry names only while it is on.
  std::string keypadTransmit;
  std::string keypadLocal;
  // The entry's key strings (those that begin with ESC: a lone control
  // code is the key it always is) with their PC keys.
  std::vector<KeyString> keys;
  bool reportsMouse = false;  // kmous: the terminal reports the mouse
};

// Reads the entry for `term`. False with *error when there is none or it
// cannot be used.
bool ReadTerminfo(const std::string& term, int fd, TerminalCapabilities* caps, std::string* error);

}  // namespace nuvo
