// The mouse on a pseudo-terminal: taken where the entry says the terminal
// reports it (xterm-256color has kmous) and left alone with --no-mouse;
// its reports, whole or cut by a slow line, never type anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

// The picture's top left corner in a window of 40 x 100 cells: (5, 10) cells in.
constexpr int kTop = 5;
constexpr int kLeft = 10;

// A press of the first button on the picture's cell, and its release, as
// xterm reports them in the SGR form (the window's cell).
std::string Press(int row, int col) {
  const std::string at = std::to_string(col + kLeft) + ";" + std::to_string(row + kTop);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

bool PromptShows(const PtyProcess& s) { return s.text(2 + kTop, 68 + kLeft, 8) == "Command:"; }

// The program in a window bigger than the picture, at the first desktop's prompt.
std::unique_ptr<PtyProcess> AtThePrompt(const std::vector<std::string>& args, std::string* error) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.args = args;
  o.rows = 40;
  o.cols = 100;
  auto p = PtyProcess::Spawn(o, error);
  if (!p) return p;
  if (PtyJourney j(*p, kTop, kLeft); !j.toDesktop(" ")) {
    *error = j.failure();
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
    for (const char* sent : {"\x1b[?1000;1006h", "\x1b[?1006;1000l"}) {
      EXPECT_EQ(p->output().find(sent) == std::string::npos, noMouse) << ::testing::PrintToString(std::string(sent));
    }
    for (const int mode : {1000, 1006}) EXPECT_FALSE(PrivateModeSet(p->output(), mode)) << mode;
  }
}

// Presses beside the picture, releases, motion and the wheel at a prompt,
// some of them cut in the middle by a pause far longer than the escape
// delay: none of their bytes reach the line, and no press off the picture
// chooses anything.
TEST(PtyMouse, ReportsTypeNothingWholeOrCut) {
  std::string error;
  auto p = AtThePrompt({}, &error);
  ASSERT_TRUE(p) << error;
  const std::vector<std::string> pieces = {
      "\x1b[<0;95;3M\x1b[<0;95;3m", "\x1b[<32;10;10M\x1b[<64;10;10M\x1b[<2;1;1M\x1b[<2;1;1m",
      "\x1b[<0;1", "0;4", "0M\x1b[<0;10;40m", "\x1b[", "<0;", "1;1M", "\x1b[<0;90;36M",
  };
  for (const std::string& piece : pieces) {
    p->write(piece);
    p->settle(Millis{150});
  }
  // The line holds the blank that ended the notice, and then the x alone.
  p->write("x");
  const auto line = [](const PtyProcess& s) {
    const std::string row = s.rowText(2 + kTop);
    const std::size_t at = row.find("Command:?");
    return at == std::string::npos ? std::string() : row.substr(at + 9);
  };
  ASSERT_TRUE(p->waitFor([&](const PtyProcess& s) { return line(s).find('x') != std::string::npos; }))
      << p->rowText(2 + kTop);
  p->settle(Millis{100});
  EXPECT_EQ(line(*p).substr(0, line(*p).find_last_not_of(' ') + 1), "  x") << p->rowText(2 + kTop);
  p->write("\x7f\x7f\r");
  ASSERT_TRUE(p->waitExit());
}

// The journey of the File menu's Find by presses alone, the picture in the
// middle of a bigger window: a press anywhere ends the notice, File opens
// the menu, Find the dialog; a press off the picture does nothing.
TEST(PtyMouse, PressesDriveAJourneyWhereThePictureSitsInABiggerWindow) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.rows = 40;
  o.cols = 100;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p, kTop, kLeft);
  ASSERT_TRUE(j.toDesktop(Press(20, 40))) << "a press ends the notice: " << j;
  p->write("\x1b[<0;5;7M\x1b[<0;5;7m");  // left of the menu bar's File, off the picture
  p->settle(Millis{200});
  EXPECT_FALSE(AnyRowHas(*p, "Rename")) << "nothing chosen off the picture";
  ASSERT_TRUE(j.type(Press(2, 3), 3, 5, "Find")) << j;  // "File"
  EXPECT_TRUE(AnyRowHas(*p, "Rename"));
  p->write(Press(3, 6));  // "Find"
  ASSERT_TRUE(p->waitFor([](const PtyProcess& s) { return AnyRowHas(s, "Find what?"); })) << p->rowText(8 + kTop);
  p->write("x\r");
  ASSERT_TRUE(p->waitFor([](const PtyProcess& s) { return AnyRowHas(s, "FILE NOT FOUND"); }));
  // Back at a desktop after the pause: an unknown command unwinds every screen.
  ASSERT_TRUE(p->waitFor([](const PtyProcess& s) { return !AnyRowHas(s, "FILE NOT FOUND") && PromptShows(s); },
                         Millis{6000}));
  p->write("q\r");
  ASSERT_TRUE(p->waitExit());
  for (const int mode : {1000, 1006}) EXPECT_FALSE(PrivateModeSet(p->output(), mode)) << mode;
}

}  // namespace
}  // namespace nuvo::pty
