// Terminfo entries short of a way to show the cursor again: the program
// hides the cursor only where it can bring it back, and hands the terminal
// back with the cursor on show.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

#include "pty/pty_harness.h"
#include "support/terminfo_entry.h"

namespace nuvo::pty {
namespace {

struct EntryCase {
  const char* name;
  const char* term;
  bool hides;  // the entry can hide the cursor and show it again
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.term; }

// Whether the cursor is on show after `out`, by the DEC private mode 25 in
// every set and reset, also where one sequence sets several modes (cvvis is
// "CSI ? 12 ; 25 h"; the emulator takes only a sequence's first mode).
bool CursorShownAfter(const std::string& out) {
  bool shown = true;
  for (std::size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at + 1)) {
    std::size_t end = at + 3;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end >= out.size() || (out[end] != 'h' && out[end] != 'l')) continue;
    const std::string params = ";" + out.substr(at + 3, end - at - 3) + ";";
    if (params.find(";25;") != std::string::npos) shown = out[end] == 'h';
  }
  return shown;
}

class PtyCursorEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PtyCursorEntry, TheCursorIsNeverLeftHidden) {
  const nuvo::testing::TerminfoEntries entries(nuvo::testing::kCursorEntries);
  if (!entries.ok()) GTEST_SKIP() << "tic could not compile the test entries";
  SpawnOptions o;
  o.program = NUVO_BINARY;
  o.term = GetParam().term;
  o.env = {{"TERMINFO", entries.directory()}};
  std::string error;
  auto p = PtyProcess::Spawn(o, &error);
  ASSERT_TRUE(p) << error;
  PtyJourney j(*p);
  ASSERT_TRUE(j.toPrompt("f")) << j;
  EXPECT_TRUE(p->waitFor([](const PtyProcess& t) { return CursorShownAfter(t.output()) && t.cursorCol() == 79; }));
  ASSERT_TRUE(j.type("\r", 3, 5, "Find")) << j;  // the File menu, drawn over the desktop
  p->write("\x1b[2~");  // Insert: the other cursor shape
  const std::size_t before = p->outputSize();
  EXPECT_TRUE(p->waitFor([before](const PtyProcess& t) {
    return t.outputSize() > before && CursorShownAfter(t.output()) && t.cursorRow() == 2;
  }));
  p->write("q\r");  // matches nothing: back through the screens, and out
  const auto status = p->waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  EXPECT_TRUE(CursorShownAfter(p->output()));
  EXPECT_EQ(p->output().find("\x1b[?25l") != std::string::npos, GetParam().hides)
      << ::testing::PrintToString(p->output().substr(0, 400));
}

INSTANTIATE_TEST_SUITE_P(Entries, PtyCursorEntry,
                         ::testing::Values(EntryCase{"HideOnly", "nuvo-civis-only", false},
                                           EntryCase{"VeryVisibleShows", "nuvo-cvvis-only", true},
                                           EntryCase{"VeryVisibleShowsWithoutShapes", "nuvo-cvvis-no-ss", true}),
                         [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace nuvo::pty
