// A whole run of the program on the headless back end: script the keys and
// the clock, run, and look at the pictures it showed on the way.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "headless/headless_backend.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "screens/activation.h"
#include "support/param_name.h"
#include "support/screen_text.h"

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

// A command typed at a screen's prompt, and whether a rule of the screen
// takes it to a fresh desktop.
struct CommandCase {
  const char* command;
  bool desktop;
};

inline void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << '"' << c.command << (c.desktop ? "\", to a fresh desktop" : "\", no rule of the screen");
}

inline std::string CommandName(const ::testing::TestParamInfo<CommandCase>& info) {
  return BytesName(info.param.command);
}

// Runs the journey, whose frames are kept, and checks where a command left
// it: on a fresh desktop, which with no time passed is the first desktop's
// picture; or, when no rule of the screen took the command, at the end of
// the program, the chain unwound through the first desktop with nothing
// redrawn, so that the picture before the last is still the screen's own,
// with `mark` at `row`, `col`.
inline void ExpectFreshDesktopOrTheEnd(Journey& j, const CommandCase& c, int row, int col, std::string_view mark) {
  if (c.desktop) {
    EXPECT_EQ(j.run(), std::nullopt);
    EXPECT_SCREEN(j.screen(), "desktop");
    return;
  }
  EXPECT_EQ(j.run(), 0);
  const auto& frames = j.backend.frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(RowText(frames[frames.size() - 2], row, col, col + static_cast<int>(mark.size()) - 1), mark);
}

}  // namespace nuvo::testing
