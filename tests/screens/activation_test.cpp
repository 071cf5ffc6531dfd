// Rule lists and the chain of activations.
#include "screens/activation.h"

#include <gtest/gtest.h>
#ifndef __EMSCRIPTEN__
#include <pthread.h>
#endif

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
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

TEST(Activation, TheChainStopsAtTheConsolesOwnLimit) {
  Journey j;
  const ActivationChain chain(j.console, 7);
  static int deepest;
  deepest = 0;
  struct Local {
    static void Step(TextConsole& c) {
      deepest = std::max(deepest, ActivationDepth(c));
      Activate(c, Step);
    }
  };
  j.backend.advanceMs(300).type("k");
  EXPECT_EQ(RunWithReports(j.console, [&] { Activate(j.console, Local::Step); }), 255);
  EXPECT_EQ(deepest, 7);
  EXPECT_EQ(ActivationDepth(j.console), 0);
}

// Each console has its own chain: a limit made for one console bounds no
// other, a chain running on one is not counted on another, and a chain's
// limit ends with it.
TEST(Activation, EachConsoleHasItsOwnChain) {
  HeadlessBackend backendA;
  HeadlessBackend backendB;
  TextConsole a(backendA);
  TextConsole b(backendB);
  static TextConsole* first;
  static TextConsole* second;
  static int remaining;
  static int deepest;
  static int firstDepthMeanwhile;
  first = &a;
  second = &b;
  struct Local {
    static void Step(TextConsole& c) {
      deepest = std::max(deepest, ActivationDepth(c));
      if (&c == second) firstDepthMeanwhile = std::max(firstDepthMeanwhile, ActivationDepth(*first));
      if (--remaining > 0) Activate(c, Step);
    }
    // One activation on the first console, a chain of five on the second
    // from there, then one more on the first.
    static void OnFirst(TextConsole& c) {
      remaining = 5;
      Activate(*second, Step);
      Activate(c, Never);
    }
    static void Never(TextConsole&) { ADD_FAILURE() << "a second activation on a chain limited to one"; }
  };
  {
    const ActivationChain chain(a, 1);
    deepest = 0;
    firstDepthMeanwhile = 0;
    EXPECT_THROW(Activate(a, Local::OnFirst), FatalCondition);
    EXPECT_EQ(deepest, 5);              // the second console's chain is not the first's
    EXPECT_EQ(firstDepthMeanwhile, 1);  // nor counted on it
    EXPECT_EQ(ActivationDepth(a), 0);
    EXPECT_EQ(ActivationDepth(b), 0);
  }
  // The limit of one went with its chain: the first console has the usual
  // limit again.
  remaining = 5;
  deepest = 0;
  Activate(a, Local::Step);
  EXPECT_EQ(deepest, 5);
}

TEST(ActivationCap, AsManyAsFitBesideTheReserve) {
  const std::uint64_t per = StackPerActivation();
  struct Case {
    std::optional<std::uint64_t> stack;
    int cap;
  };
  const Case cases[] = {
      {std::nullopt, kMaxActivations},                               // no limit
      {0, 1},                                                        // never below one
      {kStackReserve, 1},                                            // nothing beside the reserve
      {kStackReserve + per - 1, 1},                                  //
      {kStackReserve + 2 * per, 2},                                  //
      {kStackReserve + 100 * per, 100},                              // whole activations only
      {kStackReserve + 101 * per - 1, 100},                          //
      {kStackReserve + (kMaxActivations - 1) * per, kMaxActivations - 1},
      {kStackReserve + kMaxActivations * per, kMaxActivations},      // the cap itself
      {std::uint64_t{1} << 40, kMaxActivations},                     // far more than the cap needs
      {UINT64_MAX, kMaxActivations},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActivationCapForStack(c.stack), c.cap) << (c.stack ? std::to_string(*c.stack) : "no limit");
  }
}

// On threads of a chosen stack size; the WebAssembly suite has no threads.
#ifndef __EMSCRIPTEN__
// A way round from the desktop back to a fresh desktop, one level deeper
// each time.
struct Cycle {
  const char* name;
  const char* keys;
};

void PrintTo(const Cycle& c, std::ostream* os) { *os << c.name; }

class ChainOnASmallStack : public ::testing::TestWithParam<Cycle> {};

struct ChainRun {
  const char* keys;
  std::uint64_t stack;
  std::optional<int> status;
  std::string lastRows;
  int cap = 0;
};

void* RunChain(void* arg) {
  auto* run = static_cast<ChainRun*>(arg);
  Journey j;
  run->cap = ActivationCapForStack(run->stack);
  const ActivationChain chain(j.console, run->cap);
  j.backend.modifier();  // ends the start-up notice without a key for the prompt
  for (int i = 0; i <= run->cap; ++i) j.backend.type(run->keys);
  // The picture at the first wait once the keys are used up: the report,
  // when the chain reached its cap on the way.
  j.backend.check([run](const ScreenState& s) {
    for (int row = 1; row <= s.rows; ++row) run->lastRows += RowText(s, row, 1, 80) + "\n";
  });
  j.backend.advanceMs(300).type("k");
  run->status = j.run();
  return nullptr;
}

// Every way round, on a stack as small as the cap is taken from, ends in
// the report at the cap and never overflows: the cost per activation the
// cap assumes covers each of them in this build.
TEST_P(ChainOnASmallStack, EndsInTheReportNotAnOverflow) {
  for (const std::uint64_t stack : {std::uint64_t{256} * 1024, std::uint64_t{1024} * 1024}) {
    ChainRun run{GetParam().keys, stack, std::nullopt, {}};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, static_cast<std::size_t>(stack)), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, RunChain, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.status, 255) << stack / 1024 << " KiB, cap " << run.cap << "\n" << run.lastRows;
    EXPECT_NE(run.lastRows.find("Out of stack space"), std::string::npos) << run.lastRows;
  }
}

INSTANTIATE_TEST_SUITE_P(Cycles, ChainOnASmallStack,
                         ::testing::Values(Cycle{"OptionsReload", "i\rl\r"}, Cycle{"HelpWelcome", "p\rl\rb\r"},
                                           Cycle{"FindDialog", "f\rf\rx\r"}, Cycle{"ExitDeclined", "f\rx\rn\r"},
                                           Cycle{"ClockStoppedAndBack", "a\rc\r\x01" "b\r"},
                                           Cycle{"SoundNotice", "i\rf\rs\rs\r"}, Cycle{"DrawAndBack", "a\ra\rb\r"},
                                           Cycle{"SolitaireMenu", "g\ro\rl\re\r"}),
                         [](const ::testing::TestParamInfo<Cycle>& param) { return std::string(param.param.name); });
#endif  // __EMSCRIPTEN__

}  // namespace
}  // namespace nuvo
