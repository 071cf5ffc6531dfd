// The frame writer against a terminal emulator: the input picks a terminal
// type, a colour depth, a character set and a window, then a picture and a
// short chain of changes to it (scrolls among them). After every frame
// libvterm must show exactly that picture and cursor, whichever painter
// (the shorter of the two, or the row painter or the stretch painter
// alone). Most windows show a small corner of the picture (a row's
// encodings are the same whatever its length, and a few milliseconds an
// input keep the fuzzer quick). Now and then a frame goes to a window of an extreme size (up to 65535 x 65535),
// unseen, with its bytes and the writer's memory held to bounds, and the
// next frame back at the emulator's size is drawn whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/frame_check.h"

constexpr int kFrames = 4;
// Bounds in a window of any size: the bytes of a frame drawn anew (a margin
// of up to 2^18 blanks written out included), and the cells kept.
constexpr std::size_t kMostBytesElsewhere = std::size_t{4} << 20;
constexpr std::size_t kMostKeptCells = 2 * std::size_t{nuvo::kColumns} * nuvo::kMode12Rows;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvo;
  FuzzedDataProvider in(data, size);
  const check::Pick pick = [&](int n) { return in.ConsumeIntegralInRange<int>(0, n - 1); };
  const auto& types = check::TerminalTypes();
  const std::string term = types[static_cast<std::size_t>(pick(static_cast<int>(types.size())))];
  TerminalCapabilities caps;
  if (!check::CapabilitiesOf(term, &caps)) return 0;
  const ColourDepth depths[] = {ColourDepth::k8, ColourDepth::k16, ColourDepth::k256, ColourDepth::kDirect};
  const ColourDepth depth = depths[pick(4)];
  const int charset = pick(3);
  caps.blockGlyphJoins = pick(2) == 0;  // as on a terminal that draws U+2588 edge to edge
  // Mostly a few rows of the picture's left columns; now and then all its
  // rows (in 32 or 33 the picture stands one row down: a scroll region of
  // its rows) or all its columns (the last one, a margin on either side),
  // once in a while the whole picture, centred with odd margins.
  const int shape = pick(64);
  const bool whole = shape == 0, tall = whole || shape < 4, wide = whole || shape >= 60;
  const int rows = tall ? kMode12Rows + pick(4) : 3 + pick(6);
  const int cols = wide ? kColumns + pick(4) : 8 + pick(16);
  check::Terminal t(caps, depth, charset == 0, rows, cols, charset == 1);
  // Each painter alone now and then, else the shorter of the two.
  const FrameSetup::Painter painters[] = {FrameSetup::Painter::kShorter, FrameSetup::Painter::kShorter,
                                          FrameSetup::Painter::kRows, FrameSetup::Painter::kStretches};
  t.setPainter(painters[pick(4)]);
  ScreenState s = check::RandomFrame(pick, true);
  const int frames = whole ? 2 : kFrames;  // the whole picture costs the most a frame
  for (int frame = 0; frame < frames && in.remaining_bytes() > 0; ++frame) {
    if (frame > 0) s = check::Mutate(s, pick, true);
    // The cursor stands inside the window (a narrower one shows the
    // picture's left part).
    s.cursorCol = std::min(s.cursorCol, cols);
    if (pick(16) == 0) t.forget();
    if (pick(32) == 0) {
      // A resize to an extreme window and back: bytes and what the writer
      // keeps stay bounded there, and the picture is drawn whole again here.
      const int far[] = {1, kColumns - 1, kColumns, 1000, 65535};
      const int rowsThere = far[pick(5)], colsThere = far[pick(5)];
      const std::size_t bytes = t.showElsewhere(s, rowsThere, colsThere).size();
      if (bytes > kMostBytesElsewhere || t.keptCells() > kMostKeptCells) {
        std::fprintf(stderr, "%s, %dx%d: %zu bytes, %zu cells kept\n", term.c_str(), colsThere, rowsThere, bytes,
                     t.keptCells());
        std::abort();
      }
    }
    t.show(s);
    const std::string why = t.mismatch(s);
    if (!why.empty()) {
      std::fprintf(stderr, "%s, depth %d, charset %d, %dx%d, frame %d: %s\n", term.c_str(), static_cast<int>(depth),
                   charset, cols, rows, frame, why.c_str());
      std::abort();
    }
  }
  return 0;
}
