// Turns the bytes a terminal sends for key presses into console input
// events. Pure: no terminal, no clock of its own; the caller feeds bytes with
// the time they arrived and asks for events.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"

namespace nuvo {

// One result of decoding: an input event, or a key the console cannot take
// (a character code page 437 lacks), which the terminal answers with the bell.
struct DecodedInput {
  enum class Type { kEvent, kBeep };
  Type type = Type::kEvent;
  InputEvent event{};

  static DecodedInput Event(InputEvent e) { return {Type::kEvent, e}; }
  static DecodedInput Beep() { return {Type::kBeep, {}}; }
  friend bool operator==(const DecodedInput& a, const DecodedInput& b) {
    return a.type == b.type && a.event.kind == b.event.kind && a.event.key == b.event.key;
  }
};

class KeyDecoder {
 public:
  using Micros = std::chrono::microseconds;

  // How long a lone ESC waits for the rest of a sequence before it counts as Esc.
  static constexpr Micros kEscapeDelay{20'000};
  // How long a run of Alt+digit keys waits for another digit.
  static constexpr Micros kAltCodeDelay{300'000};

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

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kUtf8 };

  void byte(unsigned char b, Micros now);
  void emitKey(Key k);
  void emit(DecodedInput d);
  void flushAltCode();
  void finishCsi(unsigned char finalByte);
  void finishSs3(unsigned char finalByte);
  void escFollowedBy(unsigned char b, Micros now);
  void character(char32_t ch);
  // When the pending sequence or character began.
  Micros pendingSince() const;

  bool utf8_;
  State state_ = State::kGround;
  Micros escTime_{0};        // when the pending escape sequence began
  std::string seq_;          // parameter and intermediate bytes of a CSI/SS3 sequence
  bool seqOverflow_ = false;
  Micros utfTime_{0};        // when the pending UTF-8 character began
  char32_t utfChar_ = 0;
  int utfNeed_ = 0;
  int utfLen_ = 0;
  bool altPending_ = false;
  unsigned altCode_ = 0;
  Micros altTime_{0};
  std::deque<DecodedInput> out_;
};

}  // namespace nuvo
