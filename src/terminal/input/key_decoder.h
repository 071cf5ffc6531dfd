// Turns the bytes a terminal sends for key presses into console input
// events. Pure: no terminal, no clock of its own; the caller feeds bytes with
// the time they arrived and asks for events.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/alt_code.h"
#include "console/key.h"
#include "console/paste.h"
#include "terminal/input/terminal_replies.h"
#include "terminal/input/key_strings.h"

namespace nuvo {

// One result of decoding: an input event, a key the console cannot take
// (a character code page 437 lacks), which the terminal answers with the
// bell, or a reply of the terminal, which is no key at all.
struct DecodedInput {
  enum class Type { kEvent, kBeep, kReply };
  Type type = Type::kEvent;
  InputEvent event{};
  TerminalReply reply{};

  static DecodedInput Event(InputEvent e) { return {Type::kEvent, e, {}}; }
  static DecodedInput Beep() { return {Type::kBeep, {}, {}}; }
  static DecodedInput Reply(TerminalReply r) { return {Type::kReply, {}, std::move(r)}; }
  friend bool operator==(const DecodedInput& a, const DecodedInput& b) {
    return a.type == b.type && a.event.kind == b.event.kind && a.event.key == b.event.key && a.reply == b.reply;
  }
};

class KeyDecoder {
 public:
  using Micros = std::chrono::microseconds;

  // How long a lone ESC waits for the rest of a sequence before it counts as Esc.
  static constexpr Micros kEscapeDelay{20'000};
  // How long a run of Alt+digit keys waits for another digit (only where
  // the terminal cannot report Alt's release).
  static constexpr Micros kAltCodeDelay{300'000};
  // While replies are awaited: how long an escape sequence that may yet
  // turn out to be a reply may pause between bytes before it is settled,
  // and how long replies are awaited when the device attributes that end
  // them do not come.
  // A terminal answers within a round trip: one that has not answered the
  // start-up queries in kReplyWait answers nothing, and a lone ESC is Esc
  // after kEscapeDelay again (a late reply is still known by its first bytes).
  static constexpr Micros kReplyDelay{500'000};
  static constexpr Micros kReplyWait{1'000'000};
  // A reply that has begun (a string or report no key can start with) is
  // consumed to its end whenever it comes, asked for long ago or not; only
  // a pause this long between its bytes settles it.
  static constexpr Micros kLateReplyDelay{10'000'000};
  // A bracketed paste (CSI 200 ~ .. CSI 201 ~) whose end marker never comes
  // ends after a pause this long between its bytes, or after this many bytes.
  static constexpr Micros kPasteDelay{1'000'000};
  static constexpr std::size_t kMaxPasteBytes = std::size_t{4} << 20;

  // utf8: the bytes of characters above ASCII are UTF-8; otherwise each such
  // byte is taken as an ISO 8859-1 character.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Bytes that arrived at `now`.
  void feed(std::string_view bytes, Micros now);
  // Lets time pass: a lone ESC, an unfinished sequence or a pending Alt code
  // whose time is up is settled.
  void advance(Micros now);
  // The next decoded input, oldest first.
  std::optional<DecodedInput> next();
  // The time at which advance() would settle something pending, if anything is.
  std::optional<Micros> deadline() const;
  // True when nothing is queued and nothing is pending.
  bool idle() const;
  // Queries were sent at `now`: until the device attributes come back (or
  // kReplyWait has passed), a reply may take kReplyDelay between its bytes
  // even before its first bytes show that it is one.
  void expectReplies(Micros now);
  bool awaitingReplies(Micros now) const { return now < awaitUntil_; }
  // The terminal reports keys in the progressive keyboard protocol (CSI u,
  // pushed with the flags 1 | 2 | 8 | 16: disambiguated keys, event types,
  // all keys as escape codes, and their text). Releases and modifiers alone
  // are seen: an Alt code is entered the moment Alt is released, Shift, Ctrl
  // or Alt pressed alone is InputEvent::Modifier(), and as Esc comes as a
  // sequence of its own, ESC followed by a byte is Esc and that byte, never
  // Alt with it. Without the text (flag 16) the characters of Shift with a
  // key are those of its shifted form (flag 4) or of a US keyboard.
  void setKeyboardProtocol(bool on);
  bool keyboardProtocol() const { return protocol_; }
  // The key strings of the terminal's entry: an escape sequence that is one
  // of them is its key, before the decoder's own table (the entry knows its
  // terminal best). Not while the keyboard protocol reports the keys.
  void setKeyStrings(const std::vector<KeyString>& keys);
  // The terminal was asked for mouse reports. A press of the first button
  // in the SGR form (CSI < b ; x ; y M) is InputEvent::Pointer(y, x), the
  // terminal's cell; releases, motion, the wheel and other buttons are
  // nothing. SGR reports are consumed whenever they come, asked for or not;
  // once reports were asked for, so is the older form CSI M and three bytes,
  // and ESC [ alone waits kReplyDelay for the rest of a report.
  void setMouseReports(bool on);
  // What a terminal sends between CSI 200 ~ and CSI 201 ~ (bracketed paste)
  // is typed by the console's paste rule (console/paste.h): characters and
  // Enter, never keys; a paste cut at its most keys beeps once at its end.
  // Device control, application program command, privacy message and start
  // of string strings that are no reply of ours are skipped whole: ESC P,
  // ESC _, ESC ^ or ESC X with more bytes right behind, up to the string
  // terminator. (ESC and one of those letters alone is Alt with it.)

 private:
  // kDcsIntro: after ESC P, until its first bytes show whether it is a
  // reply; kDcs, kOsc: inside a device control or operating system command
  // string; kStringEsc: an ESC inside one (ST is ESC and a backslash).
  // kMouse: the three bytes of a mouse report in the older form.
  // kStringIntro: after ESC _, ESC ^ or ESC X, until a byte shows that a
  // string follows. kPaste: inside a bracketed paste.
  enum class State { kGround, kEsc, kCsi, kSs3, kUtf8, kDcsIntro, kDcs, kOsc, kStringEsc, kMouse, kStringIntro, kPaste };

  void byte(unsigned char b, Micros now);
  void groundByte(unsigned char b, Micros now);
  void escByte(unsigned char b, Micros now);
  void csiByte(unsigned char b, Micros now);
  void ss3Byte(unsigned char b, Micros now);
  void utf8Byte(unsigned char b, Micros now);
  void dcsIntroByte(unsigned char b, Micros now);
  void stringByte(unsigned char b, Micros now);
  void startString(State s, Micros now);
  void skipString(Micros now);
  void pasteByte(unsigned char b, Micros now);
  void pasteText(unsigned char b);
  std::optional<char32_t> pasteUtf8(unsigned char b);
  void endPaste();
  // ESC and a byte that begins no sequence: Alt with the key, or (with the
  // keyboard protocol, where Alt never comes so) Esc and then the byte.
  void escThen(unsigned char b, Key altKey, Micros now);
  // ESC and a byte without the keyboard protocol: Alt with that key.
  void altByte(unsigned char b, Micros now);
  // The pending sequence timed out: what it was typed as, if anything.
  void settle(Micros now);

  void emitKey(Key k);
  void emit(DecodedInput d);
  void flushAltCode();
  void finishCsi(unsigned char finalByte);
  void finishLegacyCsi(unsigned char finalByte);
  void finishProtocolCsi(unsigned char finalByte);
  void protocolKey(int code, int modifiers, int event);
  void protocolModifierKey(int code, int event);
  void protocolPress(int code, int modifiers);
  void protocolAltPress(int code);
  void finishSs3(unsigned char finalByte);
  void mouseByte(unsigned char b, Micros now);
  // A mouse report: the button byte's value and the cell, from 1.
  void mouseReport(int button, int col, int row, bool press);
  void finishString();
  void character(char32_t ch);
  // When the pending sequence or character began (for a reply: its last byte).
  Micros pendingSince() const;
  // How long the pending sequence may wait for its next byte.
  Micros pendingDelay() const;
  // The pending sequence is a reply begun: it waits kLateReplyDelay.
  bool replyBegun() const;
  // The entry's key for a whole escape sequence, if it has one.
  std::optional<Key> entryKey(std::string_view introducer, std::string_view parameters, unsigned char finalByte) const;

  bool utf8_;
  bool protocol_ = false;
  bool mouse_ = false;
  std::string mouseBytes_;  // of a report in the older form
  State state_ = State::kGround;
  Micros escTime_{0};        // when the pending escape sequence began
  std::string seq_;          // parameter and intermediate bytes of a CSI/SS3 sequence
  bool seqOverflow_ = false;
  std::string string_;       // the body of a DCS/OSC string
  bool stringOverflow_ = false;
  bool stringIsOsc_ = false;
  bool stringIsReply_ = false;  // its first bytes are those of a reply of ours
  bool stringSkipped_ = false;  // no reply of ours: nothing of it is kept
  unsigned char stringIntro_ = 0;  // the byte after ESC in kStringIntro
  PasteTyping paste_;
  std::size_t pasteBytes_ = 0;
  std::size_t pasteMatch_ = 0;  // bytes of the end marker seen so far
  char32_t pasteChar_ = 0;      // a UTF-8 character in the paste, begun
  int pasteNeed_ = 0;
  int pasteLen_ = 0;
  Micros awaitUntil_{0};
  Micros utfTime_{0};        // when the pending UTF-8 character began
  char32_t utfChar_ = 0;
  int utfNeed_ = 0;
  int utfLen_ = 0;
  // Alt+digit runs without the keyboard protocol: entered after a pause.
  AltCodeEntry altCode_;
  Micros altTime_{0};
  // Alt+digit runs with it: entered when Alt is released.
  AltCodeEntry heldAlt_;
  // The text and shifted key of the CSI u sequence being finished.
  std::u32string keyText_;
  int shiftedKey_ = 0;
  std::deque<DecodedInput> out_;
  std::map<std::string, Key, std::less<>> entryKeys_;
};

}  // namespace nuvo
