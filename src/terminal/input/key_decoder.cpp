#include "terminal/input/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "terminal/input/key_tables.h"
#include "terminal/input/sequence_fields.h"

namespace nuvo {
namespace {

using namespace key_tables;  // the key tables, by their own names

constexpr std::size_t kMaxString = 256;  // longer strings are no reply of ours
constexpr std::size_t kMaxSequence = 64;  // longer sequences are no key of ours
constexpr std::string_view kPasteStart = "200";    // CSI 200 ~
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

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

namespace {

// A key no modifier makes: an ordinary key, or a named key's plain form.
bool IsPlainKey(Key k) {
  if (!k.extended()) return true;
  constexpr int kFunctionKeys = 12;
  for (int n = 0; n < static_cast<int>(Named::kF1); ++n) {
    if (Scan(static_cast<Named>(n), {}) == k) return true;
  }
  for (int f = 1; f <= kFunctionKeys; ++f) {
    if (Scan(Named::kF1, {}, f) == k) return true;
  }
  return false;
}

// The key the decoder's own table reads `bytes` as, where they are one key.
std::optional<Key> OwnReading(std::string_view bytes, bool utf8) {
  KeyDecoder own(utf8);
  own.feed(bytes, KeyDecoder::Micros{0});
  own.advance(KeyDecoder::kLateReplyDelay);
  const std::optional<DecodedInput> first = own.next();
  if (!first || own.next() || first->type != DecodedInput::Type::kEvent || first->event.kind != InputKind::kKey) {
    return std::nullopt;
  }
  return first->event.key;
}

}  // namespace

// Two keys with the same bytes: the plain key wins over one with a
// modifier, as it is pressed far more often; between two alike the entry's
// first. The decoder's own reading of the bytes is one of the two: where
// the entry names a key with a modifier by bytes the table reads as a plain
// key, the table's plain key stays (Debian 13's putty entry names Ctrl+Left
// ESC [ D, what PuTTY's Left arrow sends outside keypad transmit mode).
void KeyDecoder::setKeyStrings(const std::vector<KeyString>& keys) {
  entryKeys_.clear();
  for (const KeyString& k : keys) {
    const bool plain = IsPlainKey(k.key);
    if (!plain) {
      if (const std::optional<Key> own = OwnReading(k.bytes, utf8_); own && IsPlainKey(*own)) continue;
    }
    const auto [it, added] = entryKeys_.emplace(k.bytes, k.key);
    if (!added && plain && !IsPlainKey(it->second)) it->second = k.key;
  }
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
  if (state_ == State::kPaste) return kPasteDelay;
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
    case State::kStringIntro:
      if (protocol_) {
        emitKey(Key::Char(code::kEsc));
        byte(stringIntro_, now);
      } else {
        altByte(stringIntro_, now);
      }
      break;
    case State::kPaste: endPaste(); break;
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
    case State::kStringIntro:
      if (b >= 0x20 && b < 0x7F) {  // text: a string
        skipString(now);
        stringByte(b, now);
      } else {  // a key after Alt with the letter
        settle(now);
        byte(b, now);
      }
      return;
    case State::kPaste: pasteByte(b, now); return;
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
  } else if (b == '_' || b == '^' || b == 'X') {
    // An application program command, a privacy message or a start of
    // string if more follows at once; Alt with the key otherwise.
    state_ = State::kStringIntro;
    stringIntro_ = b;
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
  stringSkipped_ = false;
  string_.clear();
  stringOverflow_ = false;
  escTime_ = now;
}

// A string that is no reply of ours: consumed to its terminator, kept nowhere.
void KeyDecoder::skipString(Micros now) {
  startString(State::kDcs, now);
  stringIsReply_ = false;
  stringSkipped_ = true;
}

void KeyDecoder::pasteByte(unsigned char b, Micros now) {
  escTime_ = now;
  if (++pasteBytes_ > kMaxPasteBytes) {  // the end marker is overdue: keys again
    endPaste();
    byte(b, now);
    return;
  }
  if (static_cast<char>(b) == kPasteEnd[pasteMatch_]) {
    if (++pasteMatch_ == kPasteEnd.size()) endPaste();
    return;
  }
  // Only the marker's first byte is an ESC: a mismatch gives back what
  // matched as text, and an ESC may begin the marker afresh.
  for (std::size_t i = 0; i < pasteMatch_; ++i) pasteText(static_cast<unsigned char>(kPasteEnd[i]));
  pasteMatch_ = 0;
  if (b == 0x1B) {
    pasteMatch_ = 1;
    return;
  }
  pasteText(b);
}

// One byte of the pasted text: its characters as the paste rule types them.
void KeyDecoder::pasteText(unsigned char b) {
  const std::optional<char32_t> ch = utf8_ ? pasteUtf8(b) : std::optional<char32_t>(b);
  if (!ch) return;
  if (const std::optional<Key> key = paste_.add(*ch)) emitKey(*key);
}

// A byte of UTF-8 in a paste: the character it ends, if any. A character
// cut short, or one no UTF-8 writes so, is dropped.
std::optional<char32_t> KeyDecoder::pasteUtf8(unsigned char b) {
  if (pasteNeed_ > 0 && (b & 0xC0) == 0x80) {
    pasteChar_ = (pasteChar_ << 6) | (b & 0x3FU);
    if (--pasteNeed_ > 0) return std::nullopt;
    const bool overlong = (pasteLen_ == 2 && pasteChar_ < 0x800) || (pasteLen_ == 3 && pasteChar_ < 0x10000);
    if (overlong || pasteChar_ > 0x10FFFF || (pasteChar_ >= 0xD800 && pasteChar_ <= 0xDFFF)) return std::nullopt;
    return pasteChar_;
  }
  pasteNeed_ = 0;
  if (b < 0x80) return b;
  if (b >= 0xC2 && b <= 0xF4) {
    pasteNeed_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    pasteLen_ = pasteNeed_;
    pasteChar_ = b & (b >= 0xF0 ? 0x07U : b >= 0xE0 ? 0x0FU : 0x1FU);
  }
  return std::nullopt;
}

void KeyDecoder::endPaste() {
  state_ = State::kGround;
  if (paste_.cut() > 0) emit(DecodedInput::Beep());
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
  // No reply begins so. Text right behind ESC P is a device control string
  // of another kind, skipped; anything else (an ESC, a control code) was
  // typed: ESC P was Alt+P, and the bytes after it are keys.
  std::string begun = std::move(string_);
  string_.clear();
  if (std::all_of(begun.begin(), begun.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    skipString(now);
    return;
  }
  state_ = State::kGround;
  escThen('P', Key::Extended(scan::AltLetter('P')), now);
  for (const char c : begun) byte(static_cast<unsigned char>(c), now);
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
  } else if (stringSkipped_) {
    return;
  } else if (string_.size() < kMaxString) {
    string_.push_back(static_cast<char>(b));
    if (stringIsOsc_ && OscBeginsReply(string_)) stringIsReply_ = true;
  } else {
    stringOverflow_ = true;
  }
}

void KeyDecoder::finishString() {
  if (stringOverflow_ || stringSkipped_) return;
  // Other strings (unknown capabilities, other commands) carry nothing for us.
  if (auto reply = ReplyOfString(string_, stringIsOsc_)) emit(DecodedInput::Reply(std::move(*reply)));
}

void KeyDecoder::finishCsi(unsigned char f) {
  if (seqOverflow_) return;
  if (f == '~' && seq_ == kPasteStart) {
    state_ = State::kPaste;
    paste_ = PasteTyping();
    pasteBytes_ = 0;
    pasteMatch_ = 0;
    pasteNeed_ = 0;
    return;
  }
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
