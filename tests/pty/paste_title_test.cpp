// On a pseudo-terminal, the real binary: a bracketed paste is typed as text,
// never as keys; the window's title is named and given back only where the
// terminal keeps a title stack; and where the terminal answers nothing, Esc
// is Esc after its usual wait once the start-up queries had their time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "pty/pty_harness.h"

namespace nuvo::pty {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kPasteOn = "\x1b[?2004h";
const std::string kPasteOff = "\x1b[?2004l";
const std::string kTitlePush = "\x1b[22;0t";
const std::string kTitleSet = "\x1b]0;Nuvo\x07";
const std::string kTitlePop = "\x1b[23;0t";

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::unique_ptr<PtyProcess> Spawn(FakeTerminal fake, bool answers = true) {
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.fake = fake;
  o.answers = answers;
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

// Any key ends the break report once its short delay (which drops keys) is over.
void EndTheReport(PtyProcess& p) {
  p.settle(Millis{300});
  for (int i = 0; i < 50 && !p.waitExit(Millis{100}); ++i) p.write(" ");
  EXPECT_TRUE(p.exited());
}

bool GamesOpen(const PtyProcess& t) { return AnyRowHas(t, "Solitare"); }

// A paste of a command with typographic quotes around it, an Esc, a Ctrl+C
// and a pasted Insert in it: the quotes are plain ones, the line end is
// Enter, and nothing else acts (no break report, the line not emptied).
TEST(PtyPaste, APasteIsTypedAsTextNeverAsKeys) {
  auto p = Spawn(FakeTerminal::kXterm);
  ASSERT_TRUE(p);
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt(" ")) << j;
  EXPECT_EQ(Count(p->output(), kPasteOn), 1U) << "bracketed paste asked for with the first frame";
  // A pasted Insert is its characters after the dropped Esc; a pasted Ctrl+C is nothing.
  ASSERT_TRUE(j.type("\b\x1b[200~\x1b[2~\x03\x1b[201~", 2, 76, "? [2~")) << j;
  ASSERT_TRUE(j.typeUntil("\b\b\b\x1b[200~\x1b\xe2\x80\x9cg\xe2\x80\x9d\r\n\x1b[201~",
                          "the Games window, from the pasted \u201cg\u201d and line end", GamesOpen))
      << j;
  EXPECT_FALSE(AnyRowHas(*p, "Hit any key to return to system")) << "the pasted Ctrl+C is no break";
  // A paste cut short by its missing end marker: keys are keys again after a pause.
  p->write("\x1b[200~zz");
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  p->write("\x03");
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return AnyRowHas(t, "Hit any key to return to system"); })) << j;
  EndTheReport(*p);
  p->pump(Millis{50});
  EXPECT_EQ(Count(p->output(), kPasteOff), 1U) << "bracketed paste reset on the way out";
  EXPECT_LT(p->output().rfind(kPasteOn), p->output().rfind(kPasteOff));
}

// The title: with a title stack (xterm and kitty by their names), pushed
// and set with the picture, popped on every way out, a stop included;
// without one (libvterm answers no name), never touched.
TEST(PtyTitle, SetAndGivenBackOnlyWhereTheTerminalKeepsATitleStack) {
  struct Row {
    const char* name;
    FakeTerminal fake;
    bool title;
  };
  const Row rows[] = {
      {"xterm", FakeTerminal::kXterm, true},
      {"kitty", FakeTerminal::kKitty, true},
      {"a terminal without a title stack", FakeTerminal::kNone, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto p = Spawn(r.fake);
    ASSERT_TRUE(p);
    PtyJourney j(*p);
    ASSERT_TRUE(j.toPrompt(" ").settle()) << j;
    const std::string& out = p->output();
    EXPECT_EQ(Count(out, kTitlePush), r.title ? 1U : 0U);
    EXPECT_EQ(Count(out, kTitleSet), r.title ? 1U : 0U);
    if (r.title) {
      EXPECT_LT(out.find(kTitlePush), out.find(kTitleSet)) << "the user's title saved before it is set";
    }
    // A stop gives the title back, the return names the window again.
    p->signal(SIGTSTP);
    p->settle();
    EXPECT_EQ(Count(p->output(), kTitlePop), r.title ? 1U : 0U) << "popped at the stop";
    p->signal(SIGCONT);
    ASSERT_TRUE(PtyJourney(*p).settle()) << j;
    EXPECT_EQ(Count(p->output(), kTitlePush), r.title ? 2U : 0U) << "pushed again after the stop";
    p->write("\r");  // Enter: the desktop's empty command ends the program
    ASSERT_TRUE(p->waitExit());
    p->pump(Millis{50});
    const std::string& all = p->output();
    EXPECT_EQ(Count(all, kTitlePop), Count(all, kTitlePush)) << "every push popped";
    EXPECT_EQ(Count(all, "\x1b]0;") + Count(all, "\x1b]2;"), r.title ? 2U : 0U) << "no title set but Nuvo's";
    if (r.title) {
      EXPECT_GT(all.rfind(kTitlePop), all.rfind(kTitleSet));
    }
  }
}

// A terminal that answers nothing: Esc then Ctrl+C 200 ms later is Esc and
// the break report, not Alt+Ctrl+C, from soon after the start on.
TEST(PtyEscape, EscIsQuickOnceAnUnansweringTerminalHadItsTime) {
  auto p = Spawn(FakeTerminal::kNone, false);
  ASSERT_TRUE(p);
  PtyJourney j(*p);
  ASSERT_TRUE(j.notice()) << j;
  // The queries went out with the first frame, before the notice was seen.
  const auto queried = Clock::now();
  ASSERT_TRUE(j.type("q", 2, 68, "Command:? q")) << j;
  while (Clock::now() - queried < std::chrono::milliseconds(1200)) p->pump(Millis{20});
  p->write("\x1b");
  const auto escAt = Clock::now();
  while (Clock::now() - escAt < std::chrono::milliseconds(200)) p->pump(Millis{10});
  p->write("\x03");
  ASSERT_TRUE(p->waitFor([](const PtyProcess& t) { return AnyRowHas(t, "Hit any key to return to system"); },
                         Millis{2000}))
      << "Esc, then Ctrl+C 200 ms later, " << std::chrono::duration_cast<Millis>(escAt - queried).count()
      << " ms after the queries: the break report\n"
      << j;
  EXPECT_LT(escAt - queried, std::chrono::milliseconds(2500)) << "tried within the old reply wait of 3 s";
  EndTheReport(*p);
}

}  // namespace
}  // namespace nuvo::pty
