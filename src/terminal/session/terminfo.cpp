#include "terminal/session/terminfo.h"

#include <curses.h>
#include <term.h>

#include "terminal/session/outside_text.h"
#include "terminal/session/terminal_features.h"

namespace nuvo {
namespace {

std::string Str(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): that sentinel is the library's, compared, never followed
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

std::string WithParameter(const std::string& cap, int p) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p);
  return s ? std::string(s) : std::string();
}

// The keys of the entry set up: keypad transmit mode, the key strings that
// begin with ESC, and whether it reports the mouse.
void ReadKeys(TerminalCapabilities& c) {
  c.keypadTransmit = Str("smkx");
  c.keypadLocal = Str("rmkx");
  for (const KeyCapability& k : KeyCapabilities()) {
    const std::string bytes = Str(k.name.c_str());
    if (bytes.size() > 1 && bytes[0] == '\x1b') c.keys.push_back({bytes, k.key});
  }
  c.reportsMouse = !Str("kmous").empty();
}

}  // namespace

bool ReadTerminfo(const std::string& term, int fd, TerminalCapabilities* caps, std::string* error) {
  int status = 0;
  if (setupterm(term.c_str(), fd, &status) != OK) {
    if (error) {
      *error = status == 1 ? "terminal type '" + OutsideText(term) + "' is a hardcopy terminal"
                           : "terminal type '" + OutsideText(term) +
                                 "' is not known (no terminfo entry; Debian's package ncurses-term adds many more "
                                 "terminal types)";
    }
    return false;
  }
  TerminalCapabilities c;
  c.colours = tigetnum("colors");
  const int rgbFlag = tigetflag("RGB");
  const int rgbNumber = tigetnum("RGB");
  c.rgb = rgbFlag == 1 || rgbNumber > 0 || !Str("RGB").empty() || c.colours >= 0x1000000;
  c.canMoveCursor = !Str("cup").empty();
  c.clearScreen = Str("clear");
  c.hideCursor = Str("civis");
  c.showCursor = Str("cnorm");
  c.veryVisibleCursor = Str("cvvis");
  // A cursor is hidden only where it can be shown again. Without cnorm the
  // very visible cursor is the one way back, so it is the shown cursor, with
  // no second shape; with neither, the cursor is never hidden.
  if (c.showCursor.empty()) {
    c.showCursor = c.veryVisibleCursor;
    c.veryVisibleCursor.clear();
  }
  if (c.showCursor.empty()) c.hideCursor.clear();
  const std::string ss = Str("Ss");
  c.blockCursor = WithParameter(ss, 2);
  c.underlineCursor = WithParameter(ss, 4);
  c.resetCursor = Str("Se");
  if (!ss.empty() && c.resetCursor.empty()) c.resetCursor = WithParameter(ss, 0);
  c.bellSound = Str("bel");
  c.enableAcs = Str("enacs");
  c.enterAcs = Str("smacs");
  c.exitAcs = Str("rmacs");
  const std::string acsc = Str("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == '0') c.acsBlock = acsc[i + 1];
    if (acsc[i] == 'a') c.acsShade = acsc[i + 1];
  }
  if (c.enterAcs.empty()) c.acsBlock = c.acsShade = 0;
  c.erasesInCurrentBackground = tigetflag("bce") == 1;
  c.eraseLine = Str("el") == "\x1b[K";
  c.eraseChars = Str("ech") == "\x1b[%p1%dX";
  c.repeatChar = Str("rep") == "%p1%c\x1b[%p2%{1}%-%db";
  c.columnAbsolute = Str("hpa") == "\x1b[%i%p1%dG";
  c.rowAbsolute = Str("vpa") == "\x1b[%i%p1%dd";
  c.cursorForward = Str("cuf") == "\x1b[%p1%dC";
  c.cursorBack = Str("cub") == "\x1b[%p1%dD";
  c.cursorUp = Str("cuu") == "\x1b[%p1%dA";
  c.cursorDown = Str("cud") == "\x1b[%p1%dB";
  c.backspace = Str("cub1") == "\b";
  c.carriageReturn = Str("cr") == "\r";
  c.lineFeed = Str("cud1") == "\n";
  c.scrollRegion = Str("csr") == "\x1b[%i%p1%d;%p2%dr";
  c.scrollUp = Str("indn") == "\x1b[%p1%dS";
  c.indexLineFeed = Str("ind") == "\n";
  c.showCursorTail = c.hideCursor == "\x1b[?25l" && c.showCursor.size() > 6 &&
                     c.showCursor.compare(c.showCursor.size() - 6, 6, "\x1b[?25h") == 0;
  const TerminalFeatures& features = FeaturesOfEntry(term);
  c.blockGlyphJoins = features.drawsBlocks;
  c.acsShadeIsText = c.acsShade != 0 && features.acsShadeIsText;
  ReadKeys(c);
  c.defaultLines = tigetnum("lines");
  c.defaultColumns = tigetnum("cols");
  del_curterm(set_curterm(nullptr));

  if (!c.canMoveCursor) {
    if (error) *error = "terminal type '" + OutsideText(term) + "' cannot move the cursor";
    return false;
  }
  if (c.colours < 8) {
    if (error) *error = "terminal type '" + OutsideText(term) + "' has no colours";
    return false;
  }
  *caps = c;
  return true;
}

}  // namespace nuvo
