// The whole program on the headless back end, driven by a script decoded
// from the fuzz input, or by the input itself as typed keys. Every picture
// is checked as it is presented; the run must end in one of the program's
// own ways, with the chain unwound.
#include "fuzz_support.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "screens/activation.h"

using namespace nuvo;
using nuvo::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  fuzz::CheckingBackend backend;
  backend.script.setClock(WallClock{in.ConsumeIntegralInRange<int>(1980, 2099), in.ConsumeIntegralInRange<int>(1, 12),
                                    in.ConsumeIntegralInRange<int>(1, 28), in.ConsumeIntegralInRange<int>(0, 23),
                                    in.ConsumeIntegralInRange<int>(0, 59), in.ConsumeIntegralInRange<int>(0, 59),
                                    in.ConsumeIntegralInRange<int>(0, 99)});
  backend.mode12Works = in.ConsumeIntegralInRange<int>(0, 31) != 0;
  // Now and then a stack that holds only a short chain: "Out of stack space"
  // wherever the chain happens to be when it fills up.
  const int activationLimit =
      in.ConsumeIntegralInRange<int>(0, 15) == 15 ? in.ConsumeIntegralInRange<int>(1, 64) : kMaxActivations;
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
    // The rest of the input as keys typed one at a time, a byte each (the
    // dictionary's command lines splice in whole), with a few bytes kept
    // for what a keyboard of letters cannot do.
    backend.script.modifier();  // past the start-up notice, no key left over
    const std::string keys = in.ConsumeRemainingBytesAsString();
    for (std::size_t i = 0; i < keys.size() && i < 20000; ++i) {
      switch (const char key = keys[i]) {
        case '\0': backend.script.advanceMs(2500); break;   // time passes: a pause ends, the clock turns
        case '\x02': backend.script.ctrlBreak(); break;
        case '\x1f': backend.script.modifier(); break;
        default: backend.script.press(Key::Char(static_cast<std::uint8_t>(key))); break;
      }
    }
  } else {
    // Bounded, so that one input cannot run for long.
    for (int i = 0; i < 3000 && in.remaining_bytes() > 0; ++i) fuzz::ScriptOneThing(in, backend.script);
  }

  TextConsole console(backend);
  const ActivationChain chain(console, activationLimit);
  try {
    const int status = RunWithReports(console, [&] { TopLevelSequence(console); });
    Require(status == 0 || status == 255);
    // Every end returns to the start-up text mode.
    Require(console.state().mode == DisplayMode::kStartUp);
  } catch (const ScriptExhausted&) {
    // The program still waited for a key: a fine place to stop.
  }
  Require(ActivationDepth(console) == 0);
  return 0;
}
