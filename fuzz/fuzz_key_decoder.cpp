// The key decoder fed arbitrary bytes at arbitrary times: broken and overlong
// escape sequences, invalid UTF-8, Alt codes cut short, terminal replies
// whole, broken or unasked. Every event it gives
// must be a key the console can hold, and nothing may stay pending for ever.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "terminal/key_decoder.h"

namespace {

using nuvo::DecodedInput;
using nuvo::InputKind;
using nuvo::KeyDecoder;
using Micros = KeyDecoder::Micros;

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckInput(const DecodedInput& d) {
  if (d.type == DecodedInput::Type::kBeep) return;
  if (d.type == DecodedInput::Type::kReply) {
    // A reply is never a key, and carries only what a reply can say.
    Require(d.event.kind == InputKind::kKey && d.event.key.code == 0 && d.event.key.scan == 0);
    Require(d.reply.value >= 0 && d.reply.value <= 99'999'999);
    return;
  }
  Require(d.type == DecodedInput::Type::kEvent);
  const auto kind = d.event.kind;
  Require(kind == InputKind::kKey || kind == InputKind::kModifier || kind == InputKind::kBreak);
  if (kind == InputKind::kKey) {
    // An ordinary key carries a code 1..255; an extended key a scan code.
    Require(d.event.key.code != 0 || d.event.key.scan != 0);
    if (d.event.key.code != 0) Require(d.event.key.scan == 0);
  }
}

std::size_t Drain(KeyDecoder& decoder) {
  std::size_t n = 0;
  while (auto d = decoder.next()) {
    CheckInput(*d);
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  KeyDecoder decoder(in.ConsumeBool());
  Micros now{in.ConsumeIntegralInRange<long>(0, 1'000'000'000)};
  std::size_t bytesFed = 0;
  std::size_t events = 0;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0:
      case 1: {  // a burst of bytes at one moment, as one read() would give them
        const std::string bytes = in.ConsumeRandomLengthString(512);
        decoder.feed(bytes, now);
        bytesFed += bytes.size();
        break;
      }
      case 2:  // a little time passes: within or just past the escape delay
        now += Micros{in.ConsumeIntegralInRange<long>(0, 2 * KeyDecoder::kEscapeDelay.count())};
        decoder.advance(now);
        break;
      case 3:  // a long gap: past the Alt code delay
        now += Micros{in.ConsumeIntegralInRange<long>(0, 2 * KeyDecoder::kAltCodeDelay.count())};
        decoder.advance(now);
        break;
      case 4:
        events += Drain(decoder);
        break;
      case 5:  // queries go out: replies are awaited for a while
        decoder.expectReplies(now);
        break;
    }
    if (auto deadline = decoder.deadline()) {
      // A deadline never lies further ahead than the longest delay.
      Require(*deadline <= now + KeyDecoder::kReplyDelay + KeyDecoder::kAltCodeDelay);
    }
  }
  events += Drain(decoder);
  // Once the delays have passed with no more bytes, everything is settled.
  for (int i = 0; i < 3; ++i) {
    now += KeyDecoder::kAltCodeDelay + KeyDecoder::kReplyDelay;
    decoder.advance(now);
    events += Drain(decoder);
  }
  Require(decoder.idle());
  Require(!decoder.deadline());
  // Never more events than bytes, plus the one a settled Alt code can add.
  Require(events <= bytesFed + 1);
  return 0;
}
