/*
 * Translates the numbers, letters and key codes that terminals use for keys into the extended scan
 * codes and characters of a PC keyboard. A modifier parameter is first turned into Shift, Alt and
 * Ctrl flags, then a key and those flags pick one of four scan codes. Escape sequences and
 * terminfo capabilities share that path, while keyboard protocol codes also have lookups of their
 * own for Alt, Ctrl and functional keys. A lookup that knows no key returns nullopt, leaving the
 * choice to its caller. Nothing here keeps state except the capability list, which is built once.
 */
#include "terminal/input/key_tables.h"

#include <string>
#include <vector>

#include "terminal/input/key_decoder.h"

namespace nuvo {
namespace key_tables {
namespace {

// The PC scan code of a key: plain, with Shift, with Ctrl, with Alt.
struct ScanSet {
  // ScansOf fills these by position, so their order must stay plain, Shift, Ctrl, Alt.
  std::uint8_t plain, shift, ctrl, alt;
};

// Cursor and editing keys repeat the plain code for Shift, so Shift+Up comes out as Up. fkey
// matters only for kF1, which stands for the whole row of function keys.
ScanSet ScansOf(Named key, int fkey) {
  switch (key) {
    case Named::kUp: return {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp};
    case Named::kDown: return {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown};
    case Named::kLeft: return {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
    case Named::kRight: return {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight};
    case Named::kHome: return {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome};
    case Named::kEnd: return {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
    case Named::kPageUp: return {scan::kPageUp, scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp};
    case Named::kPageDown: return {scan::kPageDown, scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown};
    case Named::kInsert: return {scan::kInsert, scan::kInsert, scan::kCtrlInsert, scan::kAltInsert};
    case Named::kDelete: return {scan::kDelete, scan::kDelete, scan::kCtrlDelete, scan::kAltDelete};
    case Named::kF1: break;
  }
  // F11 and F12 are picked by hand because their PC scan codes do not follow on from F10.
  if (fkey == 11) return {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
  if (fkey == 12) return {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};
  return {scan::FunctionKey(scan::kF1, fkey), scan::FunctionKey(scan::kShiftF1, fkey),
          scan::FunctionKey(scan::kCtrlF1, fkey), scan::FunctionKey(scan::kAltF1, fkey)};
}

}  // namespace

// The parameter is one more than a bit mask, so 5 gives bits 4, which is Ctrl. 0 and 1 both mean
// no modifiers, and Meta counts as Alt.
Modifiers FromParameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  return Modifiers{(bits & kShiftBit) != 0, (bits & (kAltBit | kMetaBit)) != 0, (bits & kCtrlBit) != 0};
}

// A key has one scan code per modifier and none for combinations, so the order of the tests
// decides: Ctrl beats Alt, and Alt beats Shift.
Key Scan(Named key, Modifiers m, int fkey) {
  const ScanSet s = ScansOf(key, fkey);
  if (m.ctrl) return Key::Extended(s.ctrl);
  if (m.alt) return Key::Extended(s.alt);
  if (m.shift) return Key::Extended(s.shift);
  return Key::Extended(s.plain);
}

std::optional<Key> TildeKey(int n, Modifiers m) {
  switch (n) {
    case 1: case 7: return Scan(Named::kHome, m);
    case 4: case 8: return Scan(Named::kEnd, m);
    case 2: return Scan(Named::kInsert, m);
    case 3: return Scan(Named::kDelete, m);
    case 5: return Scan(Named::kPageUp, m);
    case 6: return Scan(Named::kPageDown, m);
    // The numbering skips 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is
    // F6, 21 is F10 and 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return Scan(Named::kF1, m, n - 10);
    case 17: case 18: case 19: case 20: case 21: return Scan(Named::kF1, m, n - 11);
    case 23: case 24: return Scan(Named::kF1, m, n - 12);
    default: return std::nullopt;
  }
}

std::optional<Key> LetterKey(unsigned char finalByte, Modifiers m) {
  switch (finalByte) {
    case 'A': return Scan(Named::kUp, m);
    case 'B': return Scan(Named::kDown, m);
    case 'C': return Scan(Named::kRight, m);
    case 'D': return Scan(Named::kLeft, m);
    case 'H': return Scan(Named::kHome, m);
    case 'F': return Scan(Named::kEnd, m);
    // P to S are consecutive, so 'R' - 'P' + 1 gives F3.
    case 'P': case 'Q': case 'R': case 'S': return Scan(Named::kF1, m, finalByte - 'P' + 1);
    default: return std::nullopt;
  }
}

Modifiers FromProtocolParameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  Modifiers m{(bits & kProtocolShift) != 0, (bits & (kProtocolAlt | kProtocolMeta)) != 0, (bits & kProtocolCtrl) != 0};
  // Scan tests Ctrl first, so Ctrl must be cleared here for Alt to win. Parameter 7 (bits 6, Alt
  // and Ctrl) thus gives the Alt code, whereas FromParameter keeps both flags and leads to the
  // Ctrl code.
  if (m.alt) m.ctrl = false;  // Ctrl+Alt with a key is Alt with it, as on the PC
  return m;
}

bool IsModifierKey(int code) {
  return (code >= kCodeLeftShift && code <= kCodeLevel5Shift) || code == kCodeCapsLock || code == kCodeNumLock;
}

// Meta keys count as Alt, matching the way both parameter readers fold the Meta bit into Alt.
bool IsAltKey(int code) {
  return code == kCodeLeftAlt || code == kCodeRightAlt || code == kCodeLeftMeta || code == kCodeRightMeta;
}

// The bound comes from the table's size, so a code accepted here is a valid index into
// kPadCharacters once kCodePad0 is subtracted.
bool IsPadCharacter(int code) { return code >= kCodePad0 && code < kCodePad0 + static_cast<int>(kPadCharacters.size()); }

std::optional<int> AltDigit(int code) {
  if (code >= '0' && code <= '9') return code - '0';
  if (code >= kCodePad0 && code <= kCodePad0 + 9) return code - kCodePad0;
  if (code == kCodePadBegin) return 5;
  // Keypad keys reported by their cursor names still count as digits. The range stops before
  // Delete, which stands for no digit.
  if (code >= kCodePadLeft && code < kCodePadDelete) return kPadNamedDigit[code - kCodePadLeft];
  return std::nullopt;
}

std::optional<Key> AltKeyOf(int code) {
  struct AltScan {
    int code;
    std::uint8_t scan;
  };
  // The size must equal the number of entries: a larger one would add zeroed entries, and code 0
  // would then match one of them.
  static constexpr std::array<AltScan, 21> kAltScans{{
      {'[', scan::kAltLeftBracket}, {']', scan::kAltRightBracket}, {';', scan::kAltSemicolon},
      {'\'', scan::kAltQuote},      {'`', scan::kAltBackquote},    {'\\', scan::kAltBackslash},
      {',', scan::kAltComma},       {'.', scan::kAltPeriod},       {'/', scan::kAltSlash},
      {'-', scan::kAltMinus},       {'=', scan::kAltEquals},       {kCodeBackspace, scan::kAltBackspace},
      {kCodeEnter, scan::kAltEnter}, {kCodeEsc, scan::kAltEsc},    {kCodeTab, scan::kAltTab},
      {kCodePadEnter, scan::kAltPadEnter}, {kCodePadDivide, scan::kAltPadSlash},
      {kCodePadMultiply, scan::kAltPadStar}, {kCodePadSubtract, scan::kAltPadMinus},
      {kCodePadAdd, scan::kAltPadPlus}, {kCodePadDelete, scan::kAltDelete},
  }};
  // Codes are those of unshifted keys, so capitals find nothing here. Neither do digits, which
  // AltDigit recognises.
  if (code >= 'a' && code <= 'z') return Key::Extended(scan::AltLetter(static_cast<char>(code)));
  for (const AltScan& a : kAltScans) {
    if (a.code == code) return Key::Extended(a.scan);
  }
  return std::nullopt;
}

std::optional<Key> CtrlKeyOf(int code) {
  // Ctrl with a letter is its place in the alphabet: 'c' gives 3 and 'z' gives 26.
  if (code >= 'a' && code <= 'z') return Key::Char(static_cast<std::uint8_t>(code - 'a' + 1));
  switch (code) {
    case '[': return Key::Char(code::kEsc);
    case '\\': return Key::Char(code::kCtrlBackslash);
    case ']': return Key::Char(code::kCtrlBracket);
    // '6' and '-' are the unshifted keys that carry ^ and _ on a US keyboard.
    case '6': return Key::Char(code::kCtrlCaret);
    case '-': return Key::Char(code::kCtrlUnderscore);
    // Reported as an extended key rather than as character 0.
    case '2': case ' ': return Key::Extended(scan::kCtrlAt);
    default: return std::nullopt;
  }
}

// Alt is ignored by the switch and counts only for the keypad keys passed to Scan. Where Ctrl and
// Shift both apply, Ctrl wins, so Ctrl+Shift+Tab is Ctrl+Tab.
std::optional<Key> FunctionalKeyOf(int code, Modifiers m) {
  switch (code) {
    case kCodeEnter: case kCodePadEnter: return Key::Char(m.ctrl ? code::kCtrlJ : code::kEnter);
    case kCodeTab:
      if (m.ctrl) return Key::Extended(scan::kCtrlTab);
      return m.shift ? Key::Extended(scan::kShiftTab) : Key::Char(code::kTab);
    case kCodeBackspace: return Key::Char(m.ctrl ? 127 : code::kBackspace);
    case kCodeEsc: return Key::Char(code::kEsc);
    case kCodePadBegin: return Key::Extended(m.ctrl ? scan::kCtrlPadCentre : scan::kPadCentre);
    default: break;
  }
  // Delete is included here, unlike in AltDigit, so kPadNamed needs an entry for each code from
  // Left through Delete.
  if (code >= kCodePadLeft && code <= kCodePadDelete) return Scan(kPadNamed[code - kCodePadLeft], m);
  return std::nullopt;
}

int UsShifted(int code) {
  // The two strings pair up by position and must stay equally long: '2' is at index 2, where
  // kShifted has '@'.
  static constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
  static constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  // Without the upper bound the cast to char could cut a larger code down to an ASCII one: 0x131
  // would become '1' and return '!'.
  if (code > 0 && code < 0x80) {
    if (const std::size_t i = kPlain.find(static_cast<char>(code)); i != std::string_view::npos) return kShifted[i];
  }
  return code;
}

}  // namespace key_tables

using namespace key_tables;  // the key tables, by their own names

const std::vector<KeyCapability>& KeyCapabilities() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<KeyCapability> kCapabilities = [] {
    struct Base {
      const char* plain;    // the standard name of the key alone
      const char* shifted;  // the name with Shift, and the stem of the extended names
      Named key;
    };
    static constexpr std::array<Base, 10> kBases{{
        {"kcuu1", "kUP", Named::kUp},     {"kcud1", "kDN", Named::kDown},     {"kcub1", "kLFT", Named::kLeft},
        {"kcuf1", "kRIT", Named::kRight}, {"khome", "kHOM", Named::kHome},    {"kend", "kEND", Named::kEnd},
        {"kich1", "kIC", Named::kInsert}, {"kdch1", "kDC", Named::kDelete},   {"kpp", "kPRV", Named::kPageUp},
        {"knp", "kNXT", Named::kPageDown},
    }};
    constexpr int kShiftParameter = 2;
    constexpr int kLastParameter = 8;  // Shift, Alt and Ctrl together
    constexpr int kFunctionKeys = 12;
    std::vector<KeyCapability> caps;
    for (const Base& b : kBases) {
      caps.push_back({b.plain, Scan(b.key, {})});
      caps.push_back({b.shifted, Scan(b.key, FromParameter(kShiftParameter))});
      // Starts at 3 because the bare shifted name already stands for parameter 2. By Scan's
      // precedence 3 and 4 give the Alt code and 5 to 8 the Ctrl code, so kUP5 and kUP8 are the
      // same key.
      for (int p = kShiftParameter + 1; p <= kLastParameter; ++p) {
        caps.push_back({std::string(b.shifted) + std::to_string(p), Scan(b.key, FromParameter(p))});
      }
    }
    for (int n = 1; n <= kFunctionKeys; ++n) caps.push_back({"kf" + std::to_string(n), Scan(Named::kF1, {}, n)});
    caps.push_back({"kcbt", Key::Extended(scan::kShiftTab)});
    // The keypad in keypad transmit mode: its Enter, operators and digits
    // (PuTTY sends some of them as xterm sends F2 to F4).
    struct PadKey {
      const char* name;
      std::uint8_t code;
    };
    // Here too the size must match the entries, since a spare one would have a null name, from
    // which no std::string can be made.
    static constexpr std::array<PadKey, 17> kPad{{
        {"kent", code::kEnter}, {"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'}, {"kpDIV", '/'}, {"kpDOT", '.'},
        {"kpCMA", ','},         {"kpZRO", '0'}, {"kp1", '1'},   {"kp2", '2'},   {"kp3", '3'},   {"kp4", '4'},
        {"kp5", '5'},           {"kp6", '6'},   {"kp7", '7'},   {"kp8", '8'},   {"kp9", '9'},
    }};
    // These become plain characters, so a keypad 5 is the same key as the 5 of the main row.
    for (const PadKey& k : kPad) caps.push_back({k.name, Key::Char(k.code)});
    return caps;
  }();
  return kCapabilities;
}

}  // namespace nuvo
