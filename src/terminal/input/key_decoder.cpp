#include "terminal/input/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "terminal/input/sequence_fields.h"

namespace nuvo {
namespace {

// Keys that come as escape sequences, before their modifiers are applied.
enum class Named { kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown, kF1 };

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter is 1 plus these bits. Meta counts as Alt.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;

Modifiers FromParameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  return Modifiers{(bits & kShiftBit) != 0, (bits & (kAltBit | kMetaBit)) != 0, (bits & kCtrlBit) != 0};
}

// The PC scan code of a key: plain, with Shift, with Ctrl, with Alt.
struct ScanSet {
  std::uint8_t plain, shift, ctrl, alt;
};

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
  if (fkey == 11) return {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
  if (fkey == 12) return {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};
  return {scan::FunctionKey(scan::kF1, fkey), scan::FunctionKey(scan::kShiftF1, fkey),
          scan::FunctionKey(scan::kCtrlF1, fkey), scan::FunctionKey(scan::kAltF1, fkey)};
}

Key Scan(Named key, Modifiers m, int fkey = 0) {
  const ScanSet s = ScansOf(key, fkey);
  if (m.ctrl) return Key::Extended(s.ctrl);
  if (m.alt) return Key::Extended(s.alt);
  if (m.shift) return Key::Extended(s.shift);
  return Key::Extended(s.plain);
}

constexpr std::size_t kMaxString = 256;  // longer strings are no reply of ours
constexpr std::size_t kMaxSequence = 64;  // longer sequences are no key of ours

// The key of a "CSI n ~" sequence (also rxvt's ^ $ @ endings).
std::optional<Key> TildeKey(int n, Modifiers m) {
  switch (n) {
    case 1: case 7: return Scan(Named::kHome, m);
    case 4: case 8: return Scan(Named::kEnd, m);
    case 2: return Scan(Named::kInsert, m);
    case 3: return Scan(Named::kDelete, m);
    case 5: return Scan(Named::kPageUp, m);
    case 6: return Scan(Named::kPageDown, m);
    case 11: case 12: case 13: case 14: case 15: return Scan(Named::kF1, m, n - 10);
    case 17: case 18: case 19: case 20: case 21: return Scan(Named::kF1, m, n - 11);
    case 23: case 24: return Scan(Named::kF1, m, n - 12);
    default: return std::nullopt;
  }
}

// The key of a sequence ending in a letter (CSI or SS3): arrows, Home, End, F1-F4.
std::optional<Key> LetterKey(unsigned char finalByte, Modifiers m) {
  switch (finalByte) {
    case 'A': return Scan(Named::kUp, m);
    case 'B': return Scan(Named::kDown, m);
    case 'C': return Scan(Named::kRight, m);
    case 'D': return Scan(Named::kLeft, m);
    case 'H': return Scan(Named::kHome, m);
    case 'F': return Scan(Named::kEnd, m);
    case 'P': case 'Q': case 'R': case 'S': return Scan(Named::kF1, m, finalByte - 'P' + 1);
    default: return std::nullopt;
  }
}

// The progressive keyboard protocol (CSI u). Its modifier parameter is 1
// plus these bits; Meta counts as Alt, as xterm's does. Super, Hyper and
// the lock states change no key.
constexpr int kProtocolShift = 1;
constexpr int kProtocolAlt = 2;
constexpr int kProtocolCtrl = 4;
constexpr int kProtocolMeta = 32;

// Event types.
constexpr int kPress = 1;
constexpr int kRelease = 3;

// Key codes: the functional keys the console knows, the keypad, and the
// modifier and lock keys.
constexpr int kCodeTab = 9;
constexpr int kCodeEnter = 13;
constexpr int kCodeEsc = 27;
constexpr int kCodeBackspace = 127;
constexpr int kCodeCapsLock = 57358;
constexpr int kCodeScrollLock = 57359;
constexpr int kCodeNumLock = 57360;
constexpr int kCodePause = 57362;
constexpr int kCodePad0 = 57399;        // 57399..57408: keypad 0..9
constexpr int kCodePadDivide = 57410;
constexpr int kCodePadMultiply = 57411;
constexpr int kCodePadSubtract = 57412;
constexpr int kCodePadAdd = 57413;
constexpr int kCodePadEnter = 57414;
constexpr int kCodePadLeft = 57417;     // 57417..57426: the keypad's cursor keys
constexpr int kCodePadDelete = 57426;
constexpr int kCodePadBegin = 57427;
constexpr int kCodeLeftShift = 57441;   // 57441..57454: Shift, Ctrl, Alt, Super, Hyper, Meta, AltGr
constexpr int kCodeLeftAlt = 57443;
constexpr int kCodeLeftMeta = 57446;
constexpr int kCodeRightAlt = 57449;
constexpr int kCodeRightMeta = 57452;
constexpr int kCodeLevel5Shift = 57454;
constexpr int kCodePrivateFirst = 57344;  // functional keys the console has no key for
constexpr int kCodePrivateLast = 63743;

// Keypad 0-9 and the characters after them: . / * - + (Enter) = ,
constexpr std::string_view kPadCharacters = "0123456789./*-+\r=,";
// The keypad's cursor keys, in code order, and the digit each is with Num Lock.
constexpr std::array<Named, 10> kPadNamed{Named::kLeft,     Named::kRight, Named::kUp,  Named::kDown,   Named::kPageUp,
                                          Named::kPageDown, Named::kHome,  Named::kEnd, Named::kInsert, Named::kDelete};
constexpr std::array<int, 10> kPadNamedDigit{4, 6, 8, 2, 9, 3, 7, 1, 0, -1};

Modifiers FromProtocolParameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  Modifiers m{(bits & kProtocolShift) != 0, (bits & (kProtocolAlt | kProtocolMeta)) != 0, (bits & kProtocolCtrl) != 0};
  if (m.alt) m.ctrl = false;  // Ctrl+Alt with a key is Alt with it, as on the PC
  return m;
}

bool IsModifierKey(int code) {
  return (code >= kCodeLeftShift && code <= kCodeLevel5Shift) || code == kCodeCapsLock || code == kCodeNumLock;
}

bool IsAltKey(int code) {
  return code == kCodeLeftAlt || code == kCodeRightAlt || code == kCodeLeftMeta || code == kCodeRightMeta;
}

bool IsPadCharacter(int code) { return code >= kCodePad0 && code < kCodePad0 + static_cast<int>(kPadCharacters.size()); }

// The digit a key adds to an Alt code: the main row's and the keypad's,
// whether Num Lock is on or not.
std::optional<int> AltDigit(int code) {
  if (code >= '0' && code <= '9') return code - '0';
  if (code >= kCodePad0 && code <= kCodePad0 + 9) return code - kCodePad0;
  if (code == kCodePadBegin) return 5;
  if (code >= kCodePadLeft && code < kCodePadDelete) return kPadNamedDigit[code - kCodePadLeft];
  return std::nullopt;
}

// Alt with a key that is no digit, by the key's code.
std::optional<Key> AltKeyOf(int code) {
  struct AltScan {
    int code;
    std::uint8_t scan;
  };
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
  if (code >= 'a' && code <= 'z') return Key::Extended(scan::AltLetter(static_cast<char>(code)));
  for (const AltScan& a : kAltScans) {
    if (a.code == code) return Key::Extended(a.scan);
  }
  return std::nullopt;
}

// Ctrl with a key that gives a control code.
std::optional<Key> CtrlKeyOf(int code) {
  if (code >= 'a' && code <= 'z') return Key::Char(static_cast<std::uint8_t>(code - 'a' + 1));
  switch (code) {
    case '[': return Key::Char(code::kEsc);
    case '\\': return Key::Char(code::kCtrlBackslash);
    case ']': return Key::Char(code::kCtrlBracket);
    case '6': return Key::Char(code::kCtrlCaret);
    case '-': return Key::Char(code::kCtrlUnderscore);
    case '2': case ' ': return Key::Extended(scan::kCtrlAt);
    default: return std::nullopt;
  }
}

// The functional keys without Alt: Enter, Tab, Backspace, Esc and the
// keypad's cursor keys.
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
  if (code >= kCodePadLeft && code <= kCodePadDelete) return Scan(kPadNamed[code - kCodePadLeft], m);
  return std::nullopt;
}

// The character of a key with Shift held on a US keyboard, for terminals
// that report neither the key's text nor its shifted form.
int UsShifted(int code) {
  static constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
  static constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code > 0 && code < 0x80) {
    if (const std::size_t i = kPlain.find(static_cast<char>(code)); i != std::string_view::npos) return kShifted[i];
  }
  return code;
}

}  // namespace

const std::vector<KeyCapability>& KeyCapabilities() {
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
    static constexpr std::array<PadKey, 17> kPad{{
        {"kent", code::kEnter}, {"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'}, {"kpDIV", '/'}, {"kpDOT", '.'},
        {"kpCMA", ','},         {"kpZRO", '0'}, {"kp1", '1'},   {"kp2", '2'},   {"kp3", '3'},   {"kp4", '4'},
        {"kp5", '5'},           {"kp6", '6'},   {"kp7", '7'},   {"kp8", '8'},   {"kp9", '9'},
    }};
    for (const PadKey& k : kPad) caps.push_back({k.name, Key::Char(k.code)});
    return caps;
  }();
  return kCapabilities;
}

void KeyDecoder::setMouseReports(bool on) { mouse_ = on; }

void KeyDecoder::mouseReport(int button, int col, int row, bool press) {
  // Bits 4, 8 and 16 are Shift, Meta and Ctrl; 32 is motion, 64 and 128 the
  // wheel and the buttons beyond it; the low two bits the button, 0 the first.
  constexpr int kModifierBits = 4 | 8 | 16;
  if (!press || (button & ~kModifierBits) != 0 || col < 1 || row < 1) return;
  emit(DecodedInput::Event(InputEvent::Pointer(row, col)));
}

void KeyDecoder::mouseByte(unsigned char b, Micros now) {
  escTime_ = now;
  mouseBytes_.push_back(static_cast<char>(b));
  if (mouseBytes_.size() < 3) return;
  state_ = State::kGround;
  // Each byte is 32 more than its value; a release says button 3.
  constexpr int kOffset = 32;
  const int button = static_cast<unsigned char>(mouseBytes_[0]) - kOffset;
  const int col = static_cast<unsigned char>(mouseBytes_[1]) - kOffset;
  const int row = static_cast<unsigned char>(mouseBytes_[2]) - kOffset;
  mouseReport(button, col, row, (button & 3) != 3);
}

void KeyDecoder::setKeyStrings(const std::vector<KeyString>& keys) {
  entryKeys_.clear();
  for (const KeyString& k : keys) entryKeys_.emplace(k.bytes, k.key);  // the first of two alike counts
}

std::optional<Key> KeyDecoder::entryKey(std::string_view introducer, std::string_view parameters,
                                        unsigned char finalByte) const {
  if (protocol_ || entryKeys_.empty()) return std::nullopt;
  std::string whole(introducer);
  whole += parameters;
  whole.push_back(static_cast<char>(finalByte));
  const auto it = entryKeys_.find(whole);
  if (it == entryKeys_.end()) return std::nullopt;
  return it->second;
}

void KeyDecoder::feed(std::string_view bytes, Micros now) {
  advance(now);
  for (const char c : bytes) byte(static_cast<unsigned char>(c), now);
}

KeyDecoder::Micros KeyDecoder::pendingSince() const { return state_ == State::kUtf8 ? utfTime_ : escTime_; }

bool KeyDecoder::replyBegun() const {
  switch (state_) {
    case State::kCsi: return !seq_.empty() && (seq_[0] == '?' || seq_[0] == '>' || seq_[0] == '<');
    case State::kMouse: return true;
    case State::kDcs:
    case State::kOsc:
    case State::kStringEsc: return stringIsReply_;
    default: return false;
  }
}

KeyDecoder::Micros KeyDecoder::pendingDelay() const {
  if (state_ == State::kUtf8) return kEscapeDelay;
  if (replyBegun()) return kLateReplyDelay;
  // With the mouse reported, ESC [ alone is more likely a report cut short
  // than Alt+[ typed: it waits as long as a reply's next byte may.
  if (mouse_ && state_ == State::kCsi && seq_.empty()) return kReplyDelay;
  // While replies are awaited any escape sequence may be one cut by a slow
  // line; a report that cannot be a key is timed from its last byte.
  if (awaitingReplies(escTime_)) return kReplyDelay;
  return kEscapeDelay;
}

void KeyDecoder::expectReplies(Micros now) { awaitUntil_ = now + kReplyWait; }

void KeyDecoder::setKeyboardProtocol(bool on) {
  flushAltCode();
  protocol_ = on;
  heldAlt_.clear();
}

void KeyDecoder::advance(Micros now) {
  if (state_ != State::kGround && now - pendingSince() >= pendingDelay()) settle(now);
  if (state_ == State::kGround && altCode_.pending() && now - altTime_ >= kAltCodeDelay) flushAltCode();
}

void KeyDecoder::settle(Micros now) {
  const State was = state_;
  state_ = State::kGround;
  switch (was) {
    case State::kEsc: emitKey(Key::Char(code::kEsc)); break;
    case State::kSs3:
      if (seq_.empty()) escThen('O', Key::Extended(scan::kAltO), now);
      break;
    case State::kCsi:
      if (seq_.empty()) escThen('[', Key::Extended(scan::kAltLeftBracket), now);
      break;
    case State::kDcsIntro: {
      // ESC P and the start of what could have been a reply: typed keys after all.
      const std::string typed = string_;
      escThen('P', Key::Extended(scan::AltLetter('P')), now);
      for (const char c : typed) byte(static_cast<unsigned char>(c), now);
      break;
    }
    default: break;  // an unfinished sequence, character or string is dropped
  }
}

std::optional<DecodedInput> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  DecodedInput d = out_.front();
  out_.pop_front();
  return d;
}

std::optional<KeyDecoder::Micros> KeyDecoder::deadline() const {
  std::optional<Micros> d;
  if (state_ != State::kGround) d = pendingSince() + pendingDelay();
  if (altCode_.pending()) {
    const Micros a = altTime_ + kAltCodeDelay;
    if (!d || a < *d) d = a;
  }
  return d;
}

bool KeyDecoder::idle() const { return out_.empty() && state_ == State::kGround && !altCode_.pending(); }

void KeyDecoder::emit(DecodedInput d) {
  flushAltCode();
  out_.push_back(std::move(d));
}

void KeyDecoder::emitKey(Key k) { emit(DecodedInput::Event(InputEvent::Pressed(k))); }

void KeyDecoder::flushAltCode() {
  if (const auto key = altCode_.take()) out_.push_back(DecodedInput::Event(InputEvent::Pressed(*key)));
}

void KeyDecoder::character(char32_t ch) {
  const auto c = UnicodeToCp437(ch);
  if (c && *c != 0) {
    emitKey(Key::Char(*c));
  } else {
    emit(DecodedInput::Beep());
  }
}

void KeyDecoder::byte(unsigned char b, Micros now) {
  switch (state_) {
    case State::kGround: groundByte(b, now); return;
    case State::kEsc: escByte(b, now); return;
    case State::kCsi: csiByte(b, now); return;
    case State::kSs3: ss3Byte(b, now); return;
    case State::kUtf8: utf8Byte(b, now); return;
    case State::kDcsIntro: dcsIntroByte(b, now); return;
    case State::kDcs:
    case State::kOsc:
    case State::kStringEsc: stringByte(b, now); return;
    case State::kMouse: mouseByte(b, now); return;
  }
}

void KeyDecoder::groundByte(unsigned char b, Micros now) {
  if (b == 0x1B) {
    state_ = State::kEsc;
    escTime_ = now;
  } else if (b == 0x00) {
    emitKey(Key::Extended(scan::kCtrlAt));
  } else if (b == 0x7F) {
    emitKey(Key::Char(code::kBackspace));
  } else if (b < 0x80) {
    emitKey(Key::Char(b));
  } else if (!utf8_) {
    character(b);
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    utfTime_ = now;
    utfNeed_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    utfLen_ = utfNeed_;
    utfChar_ = b & (b >= 0xF0 ? 0x07U : b >= 0xE0 ? 0x0FU : 0x1FU);
  }
  // Stray continuation bytes and bytes no UTF-8 sequence starts with are dropped.
}

void KeyDecoder::utf8Byte(unsigned char b, Micros now) {
  if ((b & 0xC0) != 0x80) {
    state_ = State::kGround;  // truncated character: dropped
    byte(b, now);
    return;
  }
  utfChar_ = (utfChar_ << 6) | (b & 0x3FU);
  if (--utfNeed_ > 0) return;
  state_ = State::kGround;
  const bool overlong = (utfLen_ == 2 && utfChar_ < 0x800) || (utfLen_ == 3 && utfChar_ < 0x10000);
  const bool invalid = overlong || utfChar_ > 0x10FFFF || (utfChar_ >= 0xD800 && utfChar_ <= 0xDFFF);
  if (!invalid) character(utfChar_);
}

void KeyDecoder::escByte(unsigned char b, Micros now) {
  state_ = State::kGround;
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::kCsi : State::kSs3;
    seq_.clear();
    seqOverflow_ = false;
  } else if (b == ']') {
    startString(State::kOsc, now);  // an operating system command: what OSC 4 is answered with
  } else if (b == 'P') {
    // A device control string if what follows has the shape of a reply;
    // Alt+P otherwise.
    state_ = State::kDcsIntro;
    string_.clear();
    escTime_ = now;
  } else if (b == 0x1B) {
    emitKey(Key::Char(code::kEsc));  // Esc pressed twice; the second may begin a sequence
    state_ = State::kEsc;
    escTime_ = now;
  } else if (protocol_) {
    emitKey(Key::Char(code::kEsc));  // the terminal reports Alt itself: ESC is Esc
    byte(b, now);
  } else if (const auto key = entryKey("\x1b", {}, b)) {
    emitKey(*key);  // a key the entry sends as ESC and one byte (the Linux console's Shift+Tab)
  } else {
    altByte(b, now);
  }
}

void KeyDecoder::altByte(unsigned char b, Micros now) {
  if (b >= '0' && b <= '9') {
    // Alt+digit: digits typed with Alt held build one character code.
    altCode_.digit(b - '0');
    altTime_ = now;
  } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
    emitKey(Key::Extended(scan::AltLetter(static_cast<char>(b))));
  } else if (b == 0x7F || b == 0x08) {
    emitKey(Key::Extended(scan::kAltBackspace));
  } else if (b == 0x0D) {
    emitKey(Key::Extended(scan::kAltEnter));
  } else if (b >= 0x80) {
    byte(b, now);  // Alt with a character above ASCII: the character alone
  }
  // Alt with other keys gives nothing.
}

void KeyDecoder::escThen(unsigned char b, Key altKey, Micros now) {
  if (protocol_) {
    emitKey(Key::Char(code::kEsc));
    byte(b, now);
  } else {
    emitKey(altKey);
  }
}

void KeyDecoder::csiByte(unsigned char b, Micros now) {
  // A report (a mouse report too): timed from its last byte.
  if (!seq_.empty() && (seq_[0] == '?' || seq_[0] == '>' || seq_[0] == '<')) escTime_ = now;
  if (seq_ == "[" && b >= 0x40 && b <= 0x7E) {  // Linux console F1-F5: ESC [ [ A
    state_ = State::kGround;
    if (const auto key = entryKey("\x1b[", seq_, b)) {
      emitKey(*key);
    } else if (b >= 'A' && b <= 'E') {
      emitKey(Scan(Named::kF1, {}, b - 'A' + 1));
    }
  } else if (seq_.empty() && b == '[') {
    seq_.push_back('[');
  } else if ((b >= 0x40 && b <= 0x7E) || (b == '$' && !seq_.empty() && AllOf(seq_, "0123456789"))) {
    state_ = State::kGround;  // a final byte (rxvt's Shift+key ends in '$')
    finishCsi(b);
  } else if (b >= 0x20 && b <= 0x3F) {
    if (seq_.size() < kMaxSequence) {
      seq_.push_back(static_cast<char>(b));
    } else {
      seqOverflow_ = true;
    }
  } else {
    state_ = State::kGround;  // broken sequence: dropped, the byte starts afresh
    byte(b, now);
  }
}

void KeyDecoder::ss3Byte(unsigned char b, Micros now) {
  if ((b >= '0' && b <= '9') || b == ';') {
    if (seq_.size() < kMaxSequence) {
      seq_.push_back(static_cast<char>(b));
    } else {
      seqOverflow_ = true;
    }
  } else if (b >= 0x40 && b <= 0x7E) {
    state_ = State::kGround;
    finishSs3(b);
  } else {
    state_ = State::kGround;
    byte(b, now);
  }
}

void KeyDecoder::startString(State s, Micros now) {
  state_ = s;
  stringIsOsc_ = s == State::kOsc;
  stringIsReply_ = s == State::kDcs;
  string_.clear();
  stringOverflow_ = false;
  escTime_ = now;
}

void KeyDecoder::dcsIntroByte(unsigned char b, Micros now) {
  string_.push_back(static_cast<char>(b));
  escTime_ = now;
  switch (ShapeOfDcs(string_)) {
    case DcsShape::kReply: {
      std::string begun = std::move(string_);
      startString(State::kDcs, now);
      string_ = std::move(begun);
      return;
    }
    case DcsShape::kMaybe: return;
    case DcsShape::kNot: break;
  }
  // No reply begins so: ESC P was a key, and the bytes after it are typed.
  const std::string typed = std::move(string_);
  string_.clear();
  state_ = State::kGround;
  escThen('P', Key::Extended(scan::AltLetter('P')), now);
  for (const char c : typed) byte(static_cast<unsigned char>(c), now);
}

void KeyDecoder::stringByte(unsigned char b, Micros now) {
  escTime_ = now;
  if (state_ == State::kStringEsc) {
    if (b == '\\') {
      state_ = State::kGround;
      finishString();
    } else {
      // An ESC that is no string terminator cuts the string short: it is
      // dropped, and the ESC begins whatever comes next.
      state_ = State::kEsc;
      escByte(b, now);
    }
    return;
  }
  if (b == 0x1B) {
    state_ = State::kStringEsc;
  } else if (b == 0x07 && state_ == State::kOsc) {
    state_ = State::kGround;  // xterm also ends an OSC with BEL
    finishString();
  } else if (string_.size() < kMaxString) {
    string_.push_back(static_cast<char>(b));
    if (stringIsOsc_ && OscBeginsReply(string_)) stringIsReply_ = true;
  } else {
    stringOverflow_ = true;
  }
}

void KeyDecoder::finishString() {
  if (stringOverflow_) return;
  // Other strings (unknown capabilities, other commands) carry nothing for us.
  if (auto reply = ReplyOfString(string_, stringIsOsc_)) emit(DecodedInput::Reply(std::move(*reply)));
}

void KeyDecoder::finishCsi(unsigned char f) {
  if (seqOverflow_) return;
  if (auto reply = ReplyOfCsi(seq_, f)) {
    if (reply->kind == TerminalReply::Kind::kDeviceAttributes) awaitUntil_ = Micros{0};  // they end every batch of queries
    emit(DecodedInput::Reply(std::move(*reply)));
    return;
  }
  if (!seq_.empty() && seq_[0] == '<') {  // an SGR mouse report, or nothing
    if ((f == 'M' || f == 'm') && AllOf(seq_.substr(1), "0123456789;")) {
      const std::vector<int> p = Parameters(std::string_view(seq_).substr(1));
      if (p.size() == 3) mouseReport(p[0], p[1], p[2], f == 'M');
    }
    return;
  }
  if (mouse_ && seq_.empty() && f == 'M') {
    state_ = State::kMouse;
    mouseBytes_.clear();
    return;
  }
  if (const auto key = entryKey("\x1b[", seq_, f)) {
    emitKey(*key);
    return;
  }
  if (!seq_.empty() && (seq_[0] == '<' || seq_[0] == '=' || seq_[0] == '>' || seq_[0] == '?')) return;
  if (!AllOf(seq_, "0123456789:;")) return;  // intermediates: no key of ours
  if (protocol_) {
    finishProtocolCsi(f);
  } else {
    finishLegacyCsi(f);
  }
}

void KeyDecoder::finishLegacyCsi(unsigned char f) {
  const std::vector<int> p = Parameters(seq_);
  const int first = p[0];
  const Modifiers m = FromParameter(p.size() > 1 ? p[1] : 1);
  std::optional<Key> key;
  switch (f) {
    case '~': key = TildeKey(first, m); break;
    case '^': key = TildeKey(first, Modifiers{false, false, true}); break;   // rxvt Ctrl
    case '$': key = TildeKey(first, Modifiers{true, false, false}); break;   // rxvt Shift
    case '@': key = TildeKey(first, Modifiers{true, false, true}); break;    // rxvt Ctrl+Shift
    case 'a': key = Scan(Named::kUp, {}); break;  // rxvt Shift+arrows
    case 'b': key = Scan(Named::kDown, {}); break;
    case 'c': key = Scan(Named::kRight, {}); break;
    case 'd': key = Scan(Named::kLeft, {}); break;
    case 'Z': key = Key::Extended(scan::kShiftTab); break;
    case 'u':
      if (first == kCodePause) emit(DecodedInput::Event(InputEvent::Break()));
      return;
    default:
      if (seq_.empty() || first == 1) key = LetterKey(f, m);
      break;
  }
  if (key) emitKey(*key);
}

void KeyDecoder::finishProtocolCsi(unsigned char f) {
  const Fields p = ParseFields(seq_);
  const int code = FieldValue(p, 0, 0, 0);
  const int modifiers = FieldValue(p, 1, 0, 1);
  const int event = FieldValue(p, 1, 1, kPress);
  if (f == 'u') {
    shiftedKey_ = FieldValue(p, 0, 1, 0);
    keyText_.clear();
    if (p.size() > 2) {
      for (const int c : p[2]) {
        if (c > 0) keyText_.push_back(static_cast<char32_t>(c));
      }
    }
    protocolKey(code, modifiers, event);
    return;
  }
  if (event == kRelease) return;  // a repeat is a press; a release is nothing
  const Modifiers m = FromProtocolParameter(modifiers);
  std::optional<Key> key;
  if (f == '~') {
    key = TildeKey(code, m);
  } else if (code <= 1) {
    key = f == 'Z' ? Key::Extended(scan::kShiftTab) : LetterKey(f, m);
  }
  if (!key) return;
  if (m.alt) heldAlt_.clear();
  emitKey(*key);
}

void KeyDecoder::protocolKey(int code, int modifiers, int event) {
  if (IsModifierKey(code)) {
    protocolModifierKey(code, event);
    return;
  }
  if (code == kCodePause || code == kCodeScrollLock) {
    // Ctrl+Pause is Ctrl+Break, the one Break key terminals report; alone
    // it is a key for a wait that takes any key, as the modifiers are.
    const int bits = modifiers > 1 ? modifiers - 1 : 0;
    if (event == kPress) emit(DecodedInput::Event((bits & kProtocolCtrl) != 0 ? InputEvent::Break() : InputEvent::Modifier()));
    return;
  }
  if (event == kRelease) return;  // a repeat is a press; a release is nothing
  protocolPress(code, modifiers);
}

void KeyDecoder::protocolModifierKey(int code, int event) {
  const bool alt = IsAltKey(code);
  if (event == kPress) {
    if (alt) heldAlt_.clear();
    emit(DecodedInput::Event(InputEvent::Modifier()));
  } else if (event == kRelease && alt) {
    // Alt released: the digits typed while it was held are one character code.
    if (const auto key = heldAlt_.take()) emitKey(*key);
  }
}

void KeyDecoder::protocolPress(int code, int modifiers) {
  const Modifiers m = FromProtocolParameter(modifiers);
  if (m.alt) {
    protocolAltPress(code);
    return;
  }
  if (const auto key = FunctionalKeyOf(code, m)) {
    emitKey(*key);
    return;
  }
  if (m.ctrl) {
    if (const auto key = CtrlKeyOf(code)) emitKey(*key);
    return;
  }
  if (!keyText_.empty()) {
    for (const char32_t c : keyText_) character(c);
  } else if (IsPadCharacter(code)) {
    emitKey(Key::Char(static_cast<std::uint8_t>(kPadCharacters[code - kCodePad0])));
  } else if (code >= kCodePrivateFirst && code <= kCodePrivateLast) {
    // A functional key the console has no key for: nothing.
  } else if (code >= 0x20) {
    const int shifted = shiftedKey_ != 0 ? shiftedKey_ : UsShifted(code);
    character(static_cast<char32_t>(m.shift ? shifted : code));
  }
}

void KeyDecoder::protocolAltPress(int code) {
  if (const auto digit = AltDigit(code)) {
    // Entered when Alt is released; the press itself still ends a wait.
    heldAlt_.digit(*digit);
    emit(DecodedInput::Event(InputEvent::Modifier()));
    return;
  }
  heldAlt_.clear();
  if (const auto key = AltKeyOf(code)) emitKey(*key);
}

void KeyDecoder::finishSs3(unsigned char f) {
  if (seqOverflow_) return;
  if (const auto key = entryKey("\x1bO", seq_, f)) {
    emitKey(*key);
    return;
  }
  const std::vector<int> p = Parameters(seq_);
  const Modifiers m = FromParameter(seq_.empty() ? 1 : p.back());
  if (auto key = LetterKey(f, m)) {
    emitKey(*key);
    return;
  }
  switch (f) {
    case 'a': emitKey(Scan(Named::kUp, {false, false, true})); return;  // rxvt Ctrl+arrows
    case 'b': emitKey(Scan(Named::kDown, {false, false, true})); return;
    case 'c': emitKey(Scan(Named::kRight, {false, false, true})); return;
    case 'd': emitKey(Scan(Named::kLeft, {false, false, true})); return;
    case 'M': emitKey(Key::Char(code::kEnter)); return;  // keypad Enter
    case 'X': emitKey(Key::Char('=')); return;
    default: break;
  }
  // Application keypad: ESC O j .. ESC O y are * + , - . / 0-9.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (f >= 'j' && f <= 'y') emitKey(Key::Char(static_cast<std::uint8_t>(kKeypad[f - 'j'])));
}

}  // namespace nuvo
