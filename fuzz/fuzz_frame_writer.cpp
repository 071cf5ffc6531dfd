// The frame writer against a terminal emulator: the input picks a terminal
// type, a colour depth, a character set and a window size, then a picture
// and a chain of changes to it. After every frame libvterm must show exactly
// that picture and cursor.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/frame_check.h"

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
  const int rows = 30 + pick(12);
  const int cols = 80 + pick(41);
  check::Terminal t(caps, depth, charset == 0, rows, cols, charset == 1);
  ScreenState s = check::RandomFrame(pick);
  for (int frame = 0; frame < 16 && in.remaining_bytes() > 0; ++frame) {
    if (frame > 0) s = check::Mutate(s, pick);
    if (pick(16) == 0) t.forget();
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
