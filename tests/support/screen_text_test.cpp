// Fixtures for screens: a fixture not written yet reports the whole screen
// in the fixture's own form, and that report, kept as the fixture, agrees
// with the screen (so a new screen's fixture is written by pasting it).
#include "support/screen_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/journey.h"

namespace nuvo::testing {
namespace {

TEST(ScreenFixture, TheReportForAFixtureNotYetWrittenIsTheFixture) {
  Journey j;
  Seen menu;
  j.backend.type("f\r").check(j.look(menu)).type("q\rq\r");
  EXPECT_EQ(j.run(), 0);

  const std::string missing = CompareScreen(menu.screen, LoadFixture("no-such-screen"));
  EXPECT_EQ(missing.rfind("no fixture ", 0), 0u) << missing;
  EXPECT_NE(missing.find("no-such-screen.screen"), std::string::npos) << missing;
  const std::size_t start = missing.find("glyphs:\n");
  ASSERT_NE(start, std::string::npos) << missing;

  // The report kept as the fixture, after a comment line, agrees; the
  // fixture the tree holds for the same screen agrees as well.
  const ScreenFixture kept = ParseFixture("# the File menu\n" + missing.substr(start));
  EXPECT_EQ(CompareScreen(menu.screen, kept), "");
  EXPECT_EQ(CompareScreen(menu.screen, LoadFixture("menu-file")), "");

  // And it is a real check: one cell's glyph, one cell's colour, or the
  // cursor changed, and the kept fixture no longer agrees.
  struct Change {
    const char* what;
    void (*apply)(ScreenState&);
  };
  const Change changes[] = {
      {"glyph", [](ScreenState& s) { s.at(3, 5).ch = 'G'; }},
      {"colour", [](ScreenState& s) { s.at(3, 5).fg = 1; }},
      {"cursor", [](ScreenState& s) { s.cursorRow = 1; }},
  };
  for (const Change& change : changes) {
    ScreenState changed = menu.screen;
    change.apply(changed);
    EXPECT_NE(CompareScreen(changed, kept), "") << change.what;
  }
}

}  // namespace
}  // namespace nuvo::testing
