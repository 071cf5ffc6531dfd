// A whole run of the program on the headless back end: script the keys and
// the clock, run, and look at the pictures it showed on the way.
#pragma once

#include <optional>

#include "headless/headless_backend.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "screens/activation.h"

namespace nuvo::testing {

// What the program showed at a wait, and how deep the chain was then.
struct Seen {
  ScreenState screen;
  int depth = 0;
};

struct Journey {
  HeadlessBackend backend;
  TextConsole console{backend};

  // 9 May 2024, 13:45:07.00 unless a test sets another time.
  Journey() { backend.setClock(WallClock{2024, 5, 9, 13, 45, 7, 0}); }

  // The exit status, or nothing when the program still waited for a key
  // after the script ran out.
  std::optional<int> run() {
    try {
      return RunWithReports(console, [this] { TopLevelSequence(console); });
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    }
  }

  const ScreenState& screen() const { return console.state(); }

  // A check that keeps what it saw in `seen`.
  HeadlessBackend::Check look(Seen& seen) const {
    return [&seen, this](const ScreenState& s) { seen = Seen{s, ActivationDepth(console)}; };
  }
};

}  // namespace nuvo::testing
