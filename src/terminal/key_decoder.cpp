#include "terminal/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "console/cp437.h"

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

// The numbers of a parameter string "1;5" (sub-parameters after ':' are dropped).
// Empty parameters are 0.
std::vector<int> Parameters(std::string_view s) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(';', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view part = s.substr(start, end - start);
    if (const auto colon = part.find(':'); colon != std::string_view::npos) part = part.substr(0, colon);
    int value = 0;
    if (!part.empty()) {
      const auto r = std::from_chars(part.data(), part.data() + part.size(), value);
      if (r.ec != std::errc{} || value < 0) value = 0;
    }
    out.push_back(value);
    start = end + 1;
  }
  return out;
}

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

constexpr int kKittyPause = 57362;

constexpr std::size_t kMaxString = 256;  // longer strings are no reply of ours

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text that hex digits spell, or nothing when they are not pairs of hex digits.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// A whole number of 1 to 8 decimal digits.
std::optional<int> Number(std::string_view s) {
  if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// XTGETTCAP's answer "1+r<hex name>=<hex value>[;...]": the number of colours.
std::optional<int> ColoursOfCapabilityReply(std::string_view body) {
  if (body.substr(0, 3) != "1+r") return std::nullopt;
  body.remove_prefix(3);
  while (!body.empty()) {
    const std::size_t end = std::min(body.find(';'), body.size());
    const std::string_view item = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const auto name = FromHex(item.substr(0, eq));
    const auto value = FromHex(item.substr(eq + 1));
    if (!name || !value || (*name != "Co" && *name != "colors")) continue;
    if (const auto n = Number(*value)) return n;
  }
  return std::nullopt;
}

// OSC 4's answer "4;<index>;<colour>": the index of the entry the terminal has.
std::optional<int> PaletteEntryOfReply(std::string_view body) {
  if (body.substr(0, 2) != "4;") return std::nullopt;
  body.remove_prefix(2);
  const std::size_t semi = body.find(';');
  if (semi == std::string_view::npos || semi + 1 >= body.size() || body.substr(semi + 1) == "?") return std::nullopt;
  return Number(body.substr(0, semi));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Micros now) {
  advance(now);
  for (const char c : bytes) byte(static_cast<unsigned char>(c), now);
}

KeyDecoder::Micros KeyDecoder::pendingSince() const { return state_ == State::kUtf8 ? utfTime_ : escTime_; }

KeyDecoder::Micros KeyDecoder::pendingDelay() const {
  // While replies are awaited any escape sequence may be one cut by a slow
  // line; a report that cannot be a key is timed from its last byte.
  if (state_ != State::kUtf8 && awaitingReplies(escTime_)) return kReplyDelay;
  return kEscapeDelay;
}

void KeyDecoder::expectReplies(Micros now) { awaitUntil_ = now + kReplyWait; }

void KeyDecoder::setKeyboardProtocol(bool on) { protocol_ = on; }

void KeyDecoder::advance(Micros now) {
  if (state_ != State::kGround && now - pendingSince() >= pendingDelay()) {
    const State was = state_;
    const bool emptyDcs = was == State::kDcs && string_.empty() && !stringIsOsc_;
    state_ = State::kGround;
    if (emptyDcs) {
      emitKey(Key::Extended(scan::AltLetter('P')));  // Alt+P after all
    } else if (was == State::kEsc) {
      emitKey(Key::Char(code::kEsc));
    } else if (was == State::kSs3 && seq_.empty()) {
      emitKey(Key::Extended(scan::kAltO));
    } else if (was == State::kCsi && seq_.empty()) {
      emitKey(Key::Extended(scan::kAltLeftBracket));
    }
    // An unfinished sequence or character is dropped.
  }
  if (state_ == State::kGround && altPending_ && now - altTime_ >= kAltCodeDelay) flushAltCode();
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
  if (altPending_) {
    const Micros a = altTime_ + kAltCodeDelay;
    if (!d || a < *d) d = a;
  }
  return d;
}

bool KeyDecoder::idle() const { return out_.empty() && state_ == State::kGround && !altPending_; }

void KeyDecoder::emit(DecodedInput d) {
  flushAltCode();
  out_.push_back(d);
}

void KeyDecoder::emitKey(Key k) { emit(DecodedInput::Event(InputEvent::Pressed(k))); }

void KeyDecoder::flushAltCode() {
  if (!altPending_) return;
  altPending_ = false;
  if (altCode_ != 0) {
    out_.push_back(DecodedInput::Event(InputEvent::Pressed(Key::AltCode(static_cast<std::uint8_t>(altCode_)))));
  }
  altCode_ = 0;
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
    case State::kGround:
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
        utfChar_ = b & (b >= 0xF0 ? 0x07u : b >= 0xE0 ? 0x0Fu : 0x1Fu);
      }
      // Stray continuation bytes and bytes no UTF-8 sequence starts with are dropped.
      return;
    case State::kEsc:
      escFollowedBy(b, now);
      return;
    case State::kDcs:
    case State::kOsc:
    case State::kStringEsc:
      stringByte(b, now);
      return;
    case State::kCsi:
      if (!seq_.empty() && (seq_[0] == '?' || seq_[0] == '>')) escTime_ = now;  // a report: timed from its last byte
      if (seq_ == "[" && b >= 'A' && b <= 'E') {  // Linux console F1-F5: ESC [ [ A
        state_ = State::kGround;
        emitKey(Scan(Named::kF1, {}, b - 'A' + 1));
      } else if (seq_.empty() && b == '[') {
        seq_.push_back('[');
      } else if (b == '$' && !seq_.empty() && seq_.find_first_not_of("0123456789") == std::string::npos) {
        state_ = State::kGround;  // rxvt's Shift+key ends in '$'
        finishCsi(b);
      } else if (b >= 0x20 && b <= 0x3F) {
        if (seq_.size() < 32) seq_.push_back(static_cast<char>(b)); else seqOverflow_ = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::kGround;
        finishCsi(b);
      } else {
        state_ = State::kGround;  // broken sequence: dropped, the byte starts afresh
        byte(b, now);
      }
      return;
    case State::kSs3:
      if ((b >= '0' && b <= '9') || b == ';') {
        if (seq_.size() < 32) seq_.push_back(static_cast<char>(b)); else seqOverflow_ = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::kGround;
        finishSs3(b);
      } else {
        state_ = State::kGround;
        byte(b, now);
      }
      return;
    case State::kUtf8:
      if ((b & 0xC0) != 0x80) {
        state_ = State::kGround;  // truncated character: dropped
        byte(b, now);
        return;
      }
      utfChar_ = (utfChar_ << 6) | (b & 0x3Fu);
      if (--utfNeed_ > 0) return;
      state_ = State::kGround;
      {
        const bool overlong = (utfLen_ == 2 && utfChar_ < 0x800) || (utfLen_ == 3 && utfChar_ < 0x10000);
        const bool invalid = overlong || utfChar_ > 0x10FFFF || (utfChar_ >= 0xD800 && utfChar_ <= 0xDFFF);
        if (!invalid) character(utfChar_);
      }
      return;
  }
}

void KeyDecoder::escFollowedBy(unsigned char b, Micros now) {
  state_ = State::kGround;
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::kCsi : State::kSs3;
    seq_.clear();
    seqOverflow_ = false;
  } else if (b == ']' || (b == 'P' && awaitingReplies(now))) {
    // An operating system command or (while replies are awaited) a device
    // control string: what a terminal answers a query with.
    state_ = b == ']' ? State::kOsc : State::kDcs;
    stringIsOsc_ = b == ']';
    string_.clear();
    stringOverflow_ = false;
    escTime_ = now;
  } else if (b == 0x1B) {
    emitKey(Key::Char(code::kEsc));  // Esc pressed twice; the second may begin a sequence
    state_ = State::kEsc;
    escTime_ = now;
  } else if (b >= '0' && b <= '9') {
    // Alt+digit: digits typed with Alt held build one character code.
    if (!altPending_) {
      altPending_ = true;
      altCode_ = 0;
    }
    altCode_ = (altCode_ * 10 + (b - '0')) % 256;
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
      escFollowedBy(b, now);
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
  } else {
    stringOverflow_ = true;
  }
}

void KeyDecoder::finishString() {
  if (stringOverflow_) return;
  if (stringIsOsc_) {
    if (const auto entry = PaletteEntryOfReply(string_)) {
      emit(DecodedInput::Reply({.kind = TerminalReply::Kind::kPaletteEntry, .value = *entry}));
    }
  } else if (const auto colours = ColoursOfCapabilityReply(string_)) {
    emit(DecodedInput::Reply({.kind = TerminalReply::Kind::kColours, .value = *colours}));
  }
  // Other strings (unknown capabilities, other commands) carry nothing for us.
}

void KeyDecoder::finishCsi(unsigned char f) {
  if (seqOverflow_) return;
  if (f == 'c' && !seq_.empty() && seq_[0] == '?' && seq_.find_first_not_of("0123456789;", 1) == std::string::npos) {
    awaitUntil_ = Micros{0};  // the device attributes end every batch of queries
    emit(DecodedInput::Reply({.kind = TerminalReply::Kind::kDeviceAttributes}));
    return;
  }
  if (!seq_.empty() && (seq_[0] == '<' || seq_[0] == '=' || seq_[0] == '>' || seq_[0] == '?')) return;
  for (const char c : seq_) {
    if (c < 0x30 || c > 0x3B) return;  // intermediates: no key of ours
  }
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
      if (first == kKittyPause) {
        emit(DecodedInput::Event(InputEvent::Break()));
        return;
      }
      break;
    default:
      if (seq_.empty() || first == 1) key = LetterKey(f, m);
      break;
  }
  if (key) emitKey(*key);
}

void KeyDecoder::finishSs3(unsigned char f) {
  if (seqOverflow_) return;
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
