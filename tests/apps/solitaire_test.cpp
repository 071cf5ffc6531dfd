// Solitaire: the two tables, the game's own menu, and where their rules lead.
#include <gtest/gtest.h>

#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

// Desktop "g", Games window "o": the table before the deal.
void OpenBoard(Journey& j) { j.backend.type("g\r").type("o\r"); }

TEST(Solitaire, TheGamesWindowOpensTheTableBeforeTheDeal) {
  Journey j;
  OpenBoard(j);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(j.screen(), "solitaire-table");
}

TEST(Solitaire, LOpensTheGameMenuAndDealDrawsThePiles) {
  Journey j;
  ScreenState menu;
  OpenBoard(j);
  j.backend.type("l\r").check([&](const ScreenState& s) { menu = s; }).type("d\r");
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(menu, "solitaire-menu");
  EXPECT_SCREEN(j.screen(), "solitaire-dealt");
}

TEST(Solitaire, DealingAgainDrawsTheSameTable) {
  Journey j;
  OpenBoard(j);
  j.backend.type("L\r").type("D\r").type("l\r").type("d\r");
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(j.screen(), "solitaire-dealt");
}

TEST(Solitaire, FOpensTheDesktopFileMenuOverEitherTable) {
  {
    Journey j;
    OpenBoard(j);
    j.backend.type("f\r");
    EXPECT_EQ(j.run(), std::nullopt);
    EXPECT_SCREEN(j.screen(), "solitaire-file-menu");
  }
  {
    Journey j;
    OpenBoard(j);
    j.backend.type("l\r").type("d\r").type("F\r");
    EXPECT_EQ(j.run(), std::nullopt);
    EXPECT_EQ(RowText(j.screen(), 3, 5, 8), "Find");
    EXPECT_EQ(j.screen().at(9, 3).fg, 4);  // the upper pile shows below the menu
  }
}

TEST(Solitaire, ExitInTheGameMenuLeadsToADesktopAndUnwindsThroughRuleTwo) {
  for (const char* exit : {"e", "E"}) {
    Journey j;
    ScreenState desktop, again;
    OpenBoard(j);
    j.backend.type("l\r")
        .type(exit)
        .type("\r")
        .check([&](const ScreenState& s) { desktop = s; })
        .type("q\r")
        .check([&](const ScreenState& s) { again = s; })
        .type("q\r");
    // "q" ends the new desktop; the menu's rule 2 does not take "e", the
    // table's rule 2 does not take "l", the Games window returns, and the
    // first desktop's second "g" rule opens the Games window once more.
    EXPECT_EQ(j.run(), 0) << exit;
    EXPECT_SCREEN(desktop, "desktop");
    EXPECT_SCREEN(again, "solitaire-games-again");
  }
}

TEST(Solitaire, OtherLettersOnATableReturnWithoutDrawing) {
  for (const char* command : {"d", "e", "o", ""}) {
    Journey j;
    std::string title, body;
    OpenBoard(j);
    j.backend.type(command).type("\r").check([&](const ScreenState& s) {
      title = RowText(s, 10, 17, 21);
      body = RowText(s, 20, 1, 80);
    });
    // Back in the first desktop, whose second "g" rule draws the Games
    // window over the table; below the window the table is untouched.
    EXPECT_EQ(j.run(), std::nullopt) << command;
    EXPECT_EQ(title, "Games") << command;
    EXPECT_EQ(body, std::string(80, '\xdb')) << command;
  }
}

}  // namespace
}  // namespace nuvo
