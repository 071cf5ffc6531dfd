// Replies that change the colour depth mid-run, and the redraw after them.
// The input picks a terminal type, the depth its terminfo entry gives, a
// window and a picture, then what the terminal sends back for the colour
// queries, in the order it answers them: XTGETTCAP for the colours, OSC 4
// for palette entry 255, the device attributes that end the batch; each one
// there or not, well formed or cut short, with keys among them, and now and
// then a late one after the batch. The bytes arrive in chunks split
// anywhere, with gaps of any length, and go through the key decoder; each
// reply goes through the depth rule, and the device attributes redraw the
// whole picture at the new depth, as the terminal back end does, on the same
// emulator. After each redraw, after a later change to the picture and at
// the end libvterm must show exactly the picture at the depth in force; a
// reply never lowers the depth.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/reports.h"
#include "desktop/desktop.h"
#include "headless/headless_backend.h"
#include "support/frame_check.h"
#include "terminal/session/colour_query.h"
#include "terminal/input/key_decoder.h"
#include "terminal/output/palette.h"

namespace {

using namespace nuvo;
using Micros = KeyDecoder::Micros;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text) {
    out += kDigits[(static_cast<unsigned char>(ch) >> 4) & 15];
    out += kDigits[static_cast<unsigned char>(ch) & 15];
  }
  return out;
}

// A count of colours a terminal might claim.
int SomeColours(FuzzedDataProvider& in) {
  static constexpr int kCounts[] = {256, 8, 15, 16, 17, 88, 255, 0, 257, 1 << 24};
  if (in.ConsumeIntegralInRange<int>(0, 3) != 3) {
    return kCounts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kCounts) - 1)];
  }
  return in.ConsumeIntegralInRange<int>(-1, 1 << 25);
}

std::string StringEnd(FuzzedDataProvider& in) { return in.ConsumeBool() ? "\x1b\\" : "\a"; }

// The answer to XTGETTCAP "Co": the count, the other name, or "not known".
std::string ColoursAnswer(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 3: return "\x1bP0+r" + Hex("Co") + StringEnd(in);
    case 2: return "\x1bP1+r" + Hex("colors") + "=" + Hex(std::to_string(SomeColours(in))) + StringEnd(in);
    default: return "\x1bP1+r" + Hex("Co") + "=" + Hex(std::to_string(SomeColours(in))) + StringEnd(in);
  }
}

std::string PaletteAnswer(FuzzedDataProvider& in) {
  const int entry = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, 300) : 255;
  return "\x1b]4;" + std::to_string(entry) + ";rgb:ffff/8080/0000" + StringEnd(in);
}

std::string AttributesAnswer(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? "\x1b[?64;1;2;6;22c" : "\x1b[?6c";
}

// Keys typed meanwhile, or noise.
std::string Typed(FuzzedDataProvider& in) {
  static constexpr const char* kKeys[] = {"q", "\r", "\x1b[A", "\x1bP", "\x1b", "\x1b]"};
  if (in.ConsumeBool()) return kKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
  return in.ConsumeRandomLengthString(16);
}

// One answer, now and then cut short (the rest never comes), and now and
// then with keys before it.
void Answer(FuzzedDataProvider& in, std::string answer, std::string& stream) {
  if (in.ConsumeIntegralInRange<int>(0, 7) == 7) stream += Typed(in);
  if (in.ConsumeIntegralInRange<int>(0, 7) == 7) {
    answer.resize(in.ConsumeIntegralInRange<std::size_t>(0, answer.size() - 1));
  }
  stream += answer;
}

// Everything the terminal sends from the queries on.
std::string TerminalStream(FuzzedDataProvider& in) {
  std::string stream;
  // Where the input has run out, the usual batch: the count, the palette
  // entry and the device attributes, whole.
  if (in.ConsumeIntegralInRange<int>(0, 3) != 3) Answer(in, ColoursAnswer(in), stream);
  if (in.ConsumeIntegralInRange<int>(0, 2) != 2) Answer(in, PaletteAnswer(in), stream);
  if (in.ConsumeIntegralInRange<int>(0, 7) != 7) Answer(in, AttributesAnswer(in), stream);
  // After the batch: keys, and now and then a late answer or another batch.
  for (int i = in.ConsumeIntegralInRange<int>(0, 3); i > 0; --i) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: Answer(in, ColoursAnswer(in), stream); break;
      case 1: Answer(in, AttributesAnswer(in), stream); break;
      default: stream += Typed(in); break;
    }
  }
  return stream;
}

// Pictures the program itself shows, made once on the headless back end:
// the start-up notice, the desktop, the File menu, the Find dialog, the
// Applications window, the Clock, the solitaire table and its deal.
const std::vector<ScreenState>& ProgramPictures() {
  static const std::vector<ScreenState> pictures = [] {
    std::vector<ScreenState> seen;
    HeadlessBackend b;
    TextConsole console(b);
    b.setClock(WallClock{2024, 5, 9, 13, 45, 7, 0});
    const auto keep = [&seen](const ScreenState& s) { seen.push_back(s); };
    b.check(keep).modifier().check(keep);
    for (const char* keys : {"f\r", "f\r", "letter\r", "a\r", "c\r", "\x01", "b\r", "g\r", "o\r", "l\r", "d\r"}) {
      b.type(keys).check(keep);
    }
    b.advanceMs(3000).type("q\r");
    try {
      RunWithReports(console, [&] { TopLevelSequence(console); });
    } catch (const ScriptExhausted&) {
    }
    return seen;
  }();
  return pictures;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const check::Pick pick = [&](int n) { return in.ConsumeIntegralInRange<int>(0, n - 1); };
  static const std::string kTypes[] = {"xterm", "screen", "linux", "xterm-256color", "tmux-256color", "xterm-direct"};
  const std::string& term = kTypes[pick(static_cast<int>(std::size(kTypes)))];
  TerminalCapabilities caps;
  if (!check::CapabilitiesOf(term, &caps)) return 0;
  static constexpr ColourDepth kDepths[] = {ColourDepth::k8, ColourDepth::k16Foreground, ColourDepth::k16,
                                            ColourDepth::k256, ColourDepth::kDirect};
  // The depth the terminfo entry gives, or any other a terminal might start at.
  ColourDepth depth = pick(2) == 0 ? DepthFor(term, caps.colours, caps.rgb, false) : kDepths[pick(5)];
  ColourDepth answered = depth;
  const bool utf8 = pick(3) != 0;
  // The picture's own size or a little more: the redraw is what is checked.
  const int rows = 30 + pick(2);
  const int cols = 80 + pick(3);
  const std::string stream = TerminalStream(in);

  check::Terminal t(caps, depth, utf8, rows, cols);
  KeyDecoder decoder(utf8);
  Micros now{0};
  decoder.expectReplies(now);  // the queries go out with the first frame
  const std::vector<ScreenState>& pictures = ProgramPictures();
  ScreenState s = pick(3) == 0 ? check::RandomFrame(pick)
                               : pictures[static_cast<std::size_t>(pick(static_cast<int>(pictures.size())))];
  t.show(s);
  const auto compare = [&](const char* when) {
    const std::string why = t.mismatch(s);
    if (!why.empty()) {
      std::fprintf(stderr, "%s, depth %d, %dx%d, %s: %s\n", term.c_str(), static_cast<int>(depth), cols, rows, when,
                   why.c_str());
      std::abort();
    }
  };
  bool changed = false;  // one later change to the picture, after a redraw
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t length = std::min(stream.size() - at, 1 + static_cast<std::size_t>(pick(24)));
    decoder.feed(std::string_view(stream).substr(at, length), now);
    at += length;
    // Mostly close together; now and then past a reply's pause, or past the
    // whole wait for replies.
    static constexpr long kGapsMs[] = {0, 0, 1, 30, 0, 2, 400, 600, 3100};
    now += Micros{kGapsMs[pick(static_cast<int>(std::size(kGapsMs)))] * 1000};
    decoder.advance(now);
    while (const auto got = decoder.next()) {
      if (got->type != DecodedInput::Type::kReply) continue;
      const ColourDepth before = answered;
      answered = DepthAfterReply(answered, got->reply);
      Require(static_cast<int>(answered) >= static_cast<int>(before), "a reply lowered the depth");
      if (got->reply.kind == TerminalReply::Kind::kDeviceAttributes && answered != depth) {
        depth = answered;
        t.setDepth(depth);
        t.forget();
        t.show(s);
        compare("redrawn at the new depth");
        if (!changed && pick(2) == 0) {
          s = check::Mutate(s, pick);
          t.show(s);
          changed = true;
        }
      }
    }
  }
  now += KeyDecoder::kReplyWait;
  decoder.advance(now);
  compare("at the end");
  return 0;
}
