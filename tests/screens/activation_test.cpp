// Rule lists and the chain of activations.
#include "screens/activation.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

std::vector<char> visited;
void ScreenA(TextConsole&) { visited.push_back('a'); }
void ScreenB(TextConsole&) { visited.push_back('b'); }
void Deeper(TextConsole& c) { Activate(c, Deeper); }

TEST(RunRules, EveryRuleIsTriedAgainstTheWholeCommand) {
  HeadlessBackend backend;
  TextConsole console(backend);
  struct Case {
    std::string command;
    std::vector<char> visits;
  };
  for (const Case& c : {Case{"a", {'a', 'a'}}, Case{"A", {'a', 'a'}}, Case{"b", {'b'}}, Case{"B", {'b'}},
                        Case{"ab", {}}, Case{" a", {}}, Case{"", {}}, Case{"c", {}}}) {
    visited.clear();
    RunRules(console, c.command, {{'a', ScreenA}, {'b', ScreenB}, {'a', ScreenA}});
    EXPECT_EQ(visited, c.visits) << "[" << c.command << "]";
  }
}

TEST(CommandPrompt, LabelInTheColourInEffectAndTheLineAtColumn76) {
  HeadlessBackend backend;
  TextConsole console(backend);
  console.SetDisplayMode(12);
  console.SetColour(11);
  backend.type(" \"x\" \r");
  EXPECT_EQ(CommandPrompt(console), "x");
  EXPECT_EQ(RowText(console.state(), 2, 68, 80), "Command:?  \"x");
  EXPECT_EQ(RowText(console.state(), 3, 1, 2), "\" ");
  EXPECT_EQ(console.state().at(2, 68).fg, 11);
  EXPECT_EQ(console.state().at(2, 76).fg, 11);
}

TEST(Activation, TheChainStopsInOrderAtItsCap) {
  Journey j;
  ScreenState shown;
  j.backend.check([&](const ScreenState& s) { shown = s; }).advanceMs(300).type("k");
  int depthAtFailure = -1;
  const int status = RunWithReports(j.console, [&] {
    j.console.SetDisplayMode(12);
    j.console.MoveCursor(27, 1);
    try {
      Activate(j.console, Deeper);
    } catch (const FatalCondition&) {
      depthAtFailure = ActivationDepth(j.console);
      throw;
    }
  });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(depthAtFailure, 0);  // every activation was left on the way out
  // Message on row 28, then the closing line's line end scrolled it up a row.
  EXPECT_EQ(RowText(shown, 27, 1, 59), "Out of stack space in module NUVO     at address 0E1B:0208 ");
  EXPECT_EQ(RowText(shown, 28, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(shown, 29, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(j.screen().mode, DisplayMode::kStartUp);
}

TEST(Activation, DeepChainsBelowTheCapRunNormally) {
  Journey j;
  int deepest = 0;
  static int remaining;
  static int* record;
  remaining = kMaxActivations - 1;
  record = &deepest;
  struct Local {
    static void Step(TextConsole& c) {
      *record = std::max(*record, ActivationDepth(c));
      if (--remaining > 0) Activate(c, Step);
    }
  };
  EXPECT_EQ(RunWithReports(j.console, [&] { Activate(j.console, Local::Step); }), 0);
  EXPECT_EQ(deepest, kMaxActivations - 1);
}

}  // namespace
}  // namespace nuvo
