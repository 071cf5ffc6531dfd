// The console's operations in any order with any values, the line editor
// fed any keys: out-of-range values must end in the fatal report, never in a
// crash, and every picture must stay a picture the terminal can show.
#include <string>

#include "fuzz_support.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "screens/console_values.h"

using namespace nuvo;
using nuvo::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  fuzz::CheckingBackend backend;
  backend.mode12Works = in.ConsumeIntegralInRange<int>(0, 15) != 0;
  // The keys first, then the operations that take them.
  const int keys = in.ConsumeIntegralInRange<int>(0, 400);
  for (int i = 0; i < keys && in.remaining_bytes() > 0; ++i) fuzz::ScriptOneThing(in, backend.script);

  TextConsole console(backend);
  std::size_t longest = 0;
  try {
    RunWithReports(console, [&] {
      for (int i = 0; i < 500 && in.remaining_bytes() > 0; ++i) {
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
          case 0: console.ClearScreen(); break;
          case 1: console.SetDisplayMode(in.ConsumeBool() ? 12 : in.ConsumeIntegral<int>()); break;
          case 2: {
            // Mostly valid places, sometimes any value at all.
            const bool any = in.ConsumeIntegralInRange<int>(0, 7) == 0;
            const int row = any ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(1, console.state().rows);
            const int col = any ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(1, kColumns);
            console.MoveCursor(row, col);
            break;
          }
          case 3: {
            const bool any = in.ConsumeIntegralInRange<int>(0, 7) == 0;
            console.SetColour(any ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(0, 15));
            break;
          }
          case 4: console.PrintLine(in.ConsumeRandomLengthString(300)); break;
          case 5: console.PrintText(in.ConsumeRandomLengthString(300)); break;
          case 6: {
            const std::string line = console.ReadLine(in.ConsumeRandomLengthString(100));
            longest = std::max(longest, line.size());
            break;
          }
          case 7: {
            const std::string key = console.PollKey();
            Require(key.size() <= 2);
            if (key.size() == 2) Require(key[0] == '\0');
            break;
          }
          case 8: console.Pause(in.ConsumeIntegralInRange<int>(0, 3)); break;
          case 9: PrintNumber(console, in.ConsumeFloatingPoint<double>(), in.ConsumeBool()); break;
        }
      }
    });
    Require(console.state().mode == DisplayMode::kStartUp);
  } catch (const ScriptExhausted&) {
  }
  Require(longest <= TextConsole::kMaxLine);
  Require(console.bufferedKeys() <= TextConsole::kKeyBufferSize);
  return 0;
}
