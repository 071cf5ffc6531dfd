// The table of terminals by name: found by the entry's name and by the name
// a terminal answers with, each only by its own spelling.
#include "terminal/session/terminal_features.h"

#include <gtest/gtest.h>

namespace nuvo {
namespace {

TEST(TerminalFeatures, ByTheEntrysName) {
  struct Row {
    const char* term;
    bool blocks, acsShadeIsText, answersQueries;
  };
  const Row rows[] = {
      {"xterm-kitty", true, false, true},     // kitty's own entry, by xterm's family name
      {"kitty-direct", true, false, true},
      {"foot-extra", true, false, true},
      {"wezterm", true, false, true},
      {"alacritty", true, false, true},
      {"contour-latest", true, false, true},
      {"xterm-256color", false, false, true},  // xterm and many others: not by the entry
      {"xterm", false, false, true},
      {"tmux-256color", false, true, true},
      {"screen-256color", false, false, true},
      {"linux", false, false, false},
      {"linux-16color", false, false, false},
      {"linuxish", false, false, true},
      {"", false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.term);
    const TerminalFeatures& f = FeaturesOfEntry(r.term);
    EXPECT_EQ(f.drawsBlocks, r.blocks);
    EXPECT_EQ(f.acsShadeIsText, r.acsShadeIsText);
    EXPECT_EQ(f.answersQueries, r.answersQueries);
    EXPECT_FALSE(f.xtermModes) << "xterm is known by its answer alone";
  }
}

TEST(TerminalFeatures, ByTheNameATerminalAnswersWith) {
  struct Row {
    const char* answer;
    bool known, blocks, xterm;
  };
  const Row rows[] = {
      {"kitty(0.26.5)", true, true, false},
      {"foot(1.16.2)", true, true, false},
      {"WezTerm 20230712-072601-f4abf8fd", true, true, false},
      {"contour 0.3.12.262", true, true, false},
      {"XTerm(379)", true, false, true},
      {"tmux 3.3a", true, false, false},
      {"screen 4.09.00", true, false, false},
      {"mlterm(3.9.3)", false, false, false},
      {"Kitty(0.26.5)", false, false, false},  // another spelling
      {"kittyish(1.0)", false, false, false},
      {"kitty", false, false, false},          // no version
      {"XTerm", false, false, false},
      {"", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    const TerminalFeatures* f = FeaturesOfAnswer(r.answer);
    ASSERT_EQ(f != nullptr, r.known);
    if (f == nullptr) continue;
    EXPECT_EQ(f->drawsBlocks, r.blocks);
    EXPECT_EQ(f->xtermModes, r.xterm);
  }
}

}  // namespace
}  // namespace nuvo
