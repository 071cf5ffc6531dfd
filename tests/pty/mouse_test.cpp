// The mouse on a pseudo-terminal: taken where the entry says the terminal
// reports it (xterm-256color has kmous) and left alone with --no-mouse;
// its reports, whole or cut by a slow line, never type anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

std::unique_ptr<PtyProcess> AtThePrompt(const std::vector<std::string>& args, std::string* error) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.args = args;
  auto p = PtyProcess::Spawn(o, error);
  if (!p) return p;
  if (!p->waitForText(12, 35, "Press any key!")) {
    *error = "no start-up notice";
    return nullptr;
  }
  p->write(" ");
  if (!p->waitFor([](const PtyProcess& s) { return s.text(2, 68, 8) == "Command:"; })) {
    *error = "no prompt";
    return nullptr;
  }
  return p;
}

TEST(PtyMouse, NoMouseSendsNoMouseModeAndTheDefaultTakesItAndGivesItBack) {
  for (const bool noMouse : {false, true}) {
    SCOPED_TRACE(noMouse ? "--no-mouse" : "by default");
    std::string error;
    auto p = AtThePrompt(noMouse ? std::vector<std::string>{"--no-mouse"} : std::vector<std::string>{}, &error);
    ASSERT_TRUE(p) << error;
    p->settle(Millis{100});
    for (const int mode : {1000, 1006}) EXPECT_EQ(PrivateModeSet(p->output(), mode), !noMouse) << mode;
    p->write("\r");
    ASSERT_TRUE(p->waitExit());
    for (const char* sent : {"\x1b[?1000h", "\x1b[?1006h", "\x1b[?1000l", "\x1b[?1006l"}) {
      EXPECT_EQ(p->output().find(sent) == std::string::npos, noMouse) << ::testing::PrintToString(std::string(sent));
    }
    for (const int mode : {1000, 1006}) EXPECT_FALSE(PrivateModeSet(p->output(), mode)) << mode;
  }
}

// Presses, releases, motion and the wheel at a prompt, some of them cut in
// the middle by a pause far longer than the escape delay: none of their
// bytes reach the line.
TEST(PtyMouse, ReportsTypeNothingWholeOrCut) {
  std::string error;
  auto p = AtThePrompt({}, &error);
  ASSERT_TRUE(p) << error;
  const std::vector<std::string> pieces = {
      "\x1b[<0;75;3M\x1b[<0;75;3m", "\x1b[<32;10;10M\x1b[<64;10;10M\x1b[<2;1;1M\x1b[<2;1;1m",
      "\x1b[<0;1", "0;2", "0M\x1b[<0;10;20m", "\x1b[", "<0;", "1;1M",
  };
  for (const std::string& piece : pieces) {
    p->write(piece);
    p->settle(Millis{150});
  }
  // The line holds the blank that ended the notice, and then the x alone.
  p->write("x");
  const auto line = [](const PtyProcess& s) {
    const std::string row = s.rowText(2);
    const std::size_t at = row.find("Command:?");
    return at == std::string::npos ? std::string() : row.substr(at + 9);
  };
  ASSERT_TRUE(p->waitFor([&](const PtyProcess& s) { return line(s).find('x') != std::string::npos; })) << p->rowText(2);
  p->settle(Millis{100});
  EXPECT_EQ(line(*p).substr(0, line(*p).find_last_not_of(' ') + 1), "  x") << p->rowText(2);
  p->write("\x7f\x7f\r");
  ASSERT_TRUE(p->waitExit());
}

}  // namespace
}  // namespace nuvo::pty
