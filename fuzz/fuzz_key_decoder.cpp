// The key decoder fed arbitrary bytes at arbitrary times, with or without
// the progressive keyboard protocol, an entry's key strings and mouse
// reports asked for: broken and overlong escape sequences, invalid UTF-8,
// Alt codes cut short, presses and releases, terminal replies and mouse
// reports whole, broken, unasked, late or paused. Every event it gives must
// be a key the console can hold or a press on a cell, and nothing may stay
// pending for ever.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/input/key_decoder.h"

namespace {

using nuvo::DecodedInput;
using nuvo::InputKind;
using nuvo::KeyDecoder;
using Micros = KeyDecoder::Micros;

void Require(bool ok) {
  if (!ok) std::abort();
}

constexpr int kMaxNumber = 99'999'999;  // the most 8 digits can say

void CheckInput(const DecodedInput& d, bool protocol) {
  if (d.type == DecodedInput::Type::kBeep) return;
  if (d.type == DecodedInput::Type::kReply) {
    // A reply is never a key, and carries only what a reply can say.
    Require(d.event.kind == InputKind::kKey && d.event.key.code == 0 && d.event.key.scan == 0);
    Require(d.reply.value >= 0 && d.reply.value <= kMaxNumber);
    Require(d.reply.mode >= 0 && d.reply.mode <= kMaxNumber);
    Require(d.reply.text.size() <= 256);
    if (d.reply.kind == nuvo::TerminalReply::Kind::kModeReport) Require(d.reply.value <= 4);
    if (d.reply.kind != nuvo::TerminalReply::Kind::kTerminalName) Require(d.reply.text.empty());
    return;
  }
  Require(d.type == DecodedInput::Type::kEvent);
  const auto kind = d.event.kind;
  Require(kind == InputKind::kKey || kind == InputKind::kModifier || kind == InputKind::kBreak ||
          kind == InputKind::kPointer);
  if (kind == InputKind::kPointer) {
    Require(d.event.row >= 1 && d.event.col >= 1 && d.event.row <= kMaxNumber && d.event.col <= kMaxNumber);
    Require(d.event.key.code == 0 && d.event.key.scan == 0);
  }
  // Only a terminal that reports modifiers gives a modifier alone.
  if (kind == InputKind::kModifier) Require(protocol);
  if (kind == InputKind::kKey) {
    // An ordinary key carries a code 1..255; an extended key a scan code.
    Require(d.event.key.code != 0 || d.event.key.scan != 0);
    if (d.event.key.code != 0) Require(d.event.key.scan == 0);
  }
}

std::size_t Drain(KeyDecoder& decoder, bool protocolSeen) {
  std::size_t n = 0;
  while (auto d = decoder.next()) {
    CheckInput(*d, protocolSeen);
    ++n;
  }
  return n;
}

// Replies to the queries the back end sends, each with the length of the
// start that shows it is one.
struct KnownReply {
  std::string_view bytes;
  std::size_t shape;
};

constexpr KnownReply kReplies[] = {
    {"\x1bP1+r436f=323536\x1b\\", 5},
    {"\x1bP0+r436f\x1b\\", 5},
    {"\x1bP>|XTerm(390)\x1b\\", 4},
    {"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\", 4},
    {"\x1b]4;15;rgb:ffff/ffff/ffff\x07", 4},
    {"\x1b[?64;1;2;6;22c", 3},
    {"\x1b[?27u", 3},
    {"\x1b[?1036;2$y", 3},
    {"\x1b[>41;390;0c", 3},
};

// A reply comes whole, late or paused anywhere after its start: it is a
// reply and never a key. Before its start shows, a pause is shorter than
// the escape delay (longer, and a person may have typed it).
void CheckReply(KeyDecoder& decoder, FuzzedDataProvider& in, Micros& now, bool protocolSeen) {
  now += KeyDecoder::kLateReplyDelay + KeyDecoder::kAltCodeDelay;
  decoder.advance(now);
  Drain(decoder, protocolSeen);
  const KnownReply& reply = kReplies[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kReplies) - 1)];
  const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, reply.bytes.size());
  const long longest = cut >= reply.shape ? KeyDecoder::kLateReplyDelay.count() : KeyDecoder::kEscapeDelay.count();
  decoder.feed(reply.bytes.substr(0, cut), now);
  now += Micros{in.ConsumeIntegralInRange<long>(0, longest - 1)};
  decoder.advance(now);
  decoder.feed(reply.bytes.substr(cut), now);
  std::size_t replies = 0;
  while (auto d = decoder.next()) {
    CheckInput(*d, protocolSeen);
    Require(d->type == DecodedInput::Type::kReply);
    ++replies;
  }
  Require(replies <= 1);
  Require(decoder.idle());
}

// Mouse reports, each with the length of the start that shows it is one
// and whether it is a press of the first button; the older form only once
// reports were asked for.
struct KnownReport {
  std::string_view bytes;
  std::size_t shape;
  bool press;
  bool older;
};

constexpr KnownReport kReports[] = {
    {"\x1b[<0;10;5M", 3, true, false},
    {"\x1b[<0;10;5m", 3, false, false},
    {"\x1b[<35;1;1M", 3, false, false},
    {"\x1b[<64;200;100M", 3, false, false},
    {"\x1b[M !!", 3, true, true},
    {"\x1b[M#!!", 3, false, true},
};

// A mouse report comes whole or paused anywhere after its start: at most
// one press on a cell, never a key. Before its start shows, a pause is
// shorter than the escape delay.
void CheckReport(KeyDecoder& decoder, FuzzedDataProvider& in, Micros& now, bool protocolSeen, bool mouse) {
  now += KeyDecoder::kLateReplyDelay + KeyDecoder::kAltCodeDelay;
  decoder.advance(now);
  Drain(decoder, protocolSeen);
  const KnownReport& report = kReports[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kReports) - 1)];
  if (report.older && !mouse) return;
  const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, report.bytes.size());
  const long longest = cut >= report.shape ? KeyDecoder::kLateReplyDelay.count() : KeyDecoder::kEscapeDelay.count();
  decoder.feed(report.bytes.substr(0, cut), now);
  now += Micros{in.ConsumeIntegralInRange<long>(0, longest - 1)};
  decoder.advance(now);
  decoder.feed(report.bytes.substr(cut), now);
  std::size_t presses = 0;
  while (auto d = decoder.next()) {
    CheckInput(*d, protocolSeen);
    Require(d->type == DecodedInput::Type::kEvent && d->event.kind == InputKind::kPointer);
    ++presses;
  }
  Require(presses == (report.press ? 1U : 0U));
  Require(decoder.idle());
}

// Key strings of real entries, among them some the built-in table reads
// otherwise (st's, the Linux console's, rxvt's) and one no sequence can end.
const std::vector<nuvo::KeyString>& EntryKeys() {
  using nuvo::Key;
  namespace scan = nuvo::scan;
  static const std::vector<nuvo::KeyString> kKeys{
      {"\x1b[P", Key::Extended(scan::kDelete)},  {"\x1b[4h", Key::Extended(scan::kInsert)},
      {"\x1b[4~", Key::Extended(scan::kEnd)},    {"\x1b[1~", Key::Extended(scan::kHome)},
      {"\x1bOA", Key::Extended(scan::kUp)},      {"\x1b\t", Key::Extended(scan::kShiftTab)},
      {"\x1b[[A", Key::Extended(scan::kF1)},     {"\x1b[3$", Key::Extended(scan::kDelete)},
      {"\x1b[7^", Key::Extended(scan::kCtrlHome)}, {"\x1b" "A", Key::Extended(scan::kUp)},
      {"\x1b[1;5C", Key::Extended(scan::kCtrlRight)}, {"\x1b[\x1b", Key::Extended(scan::kF12)},
  };
  return kKeys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  KeyDecoder decoder(in.ConsumeBool());
  bool protocolSeen = in.ConsumeBool();  // events queued since it was on may be of either kind
  decoder.setKeyboardProtocol(protocolSeen);
  bool mouse = in.ConsumeBool();
  decoder.setMouseReports(mouse);
  if (in.ConsumeBool()) decoder.setKeyStrings(EntryKeys());
  Micros now{in.ConsumeIntegralInRange<long>(0, 1'000'000'000)};
  std::size_t bytesFed = 0;
  std::size_t events = 0;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 10)) {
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
        events += Drain(decoder, protocolSeen);
        protocolSeen = decoder.keyboardProtocol();
        break;
      case 5:  // queries go out: replies are awaited for a while
        decoder.expectReplies(now);
        break;
      case 6: {  // the keyboard protocol is pushed or popped
        const bool on = in.ConsumeBool();
        decoder.setKeyboardProtocol(on);
        protocolSeen = protocolSeen || on;
        break;
      }
      case 7:  // a reply's pause: past the reply delay, within the late reply's
        now += Micros{in.ConsumeIntegralInRange<long>(0, 2 * KeyDecoder::kLateReplyDelay.count())};
        decoder.advance(now);
        break;
      case 8:
        CheckReply(decoder, in, now, protocolSeen);
        protocolSeen = decoder.keyboardProtocol();
        break;
      case 9:
        CheckReport(decoder, in, now, protocolSeen, mouse);
        protocolSeen = decoder.keyboardProtocol();
        break;
      case 10:  // mouse reports are asked for or given back
        mouse = in.ConsumeBool();
        decoder.setMouseReports(mouse);
        break;
    }
    if (auto deadline = decoder.deadline()) {
      // A deadline never lies further ahead than the longest delay.
      Require(*deadline <= now + KeyDecoder::kLateReplyDelay);
    }
  }
  events += Drain(decoder, protocolSeen);
  // Once the delays have passed with no more bytes, everything is settled.
  for (int i = 0; i < 3; ++i) {
    now += KeyDecoder::kLateReplyDelay + KeyDecoder::kAltCodeDelay;
    decoder.advance(now);
    events += Drain(decoder, protocolSeen);
  }
  Require(decoder.idle());
  Require(!decoder.deadline());
  // Never more events than bytes, plus the one a settled Alt code can add.
  Require(events <= bytesFed + 1);
  return 0;
}
