// The file and directory dialogs: box, prompts, the fixed outcome over its
// own cells, the pause and the desktop after it, reached through the menus
// and the Type screen that lead to them.
#include <gtest/gtest.h>

#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

// 32 characters: long enough to run past every outcome message.
constexpr const char* kLongName = "PAYROLL-1994-FINAL-VERSION-B.WK1";

struct SingleInputCase {
  const char* name;
  const char* path;     // commands from the first desktop to the dialog
  const char* fixture;  // the picture during the pause
  int nameCol;          // where the typed name starts on row 6
  const char* outcome;
};

void PrintTo(const SingleInputCase& c, std::ostream* os) { *os << c.name; }

class SingleInputDialog : public ::testing::TestWithParam<SingleInputCase> {};

TEST_P(SingleInputDialog, ShowsItsOutcomeOverTheNameThenAFreshDesktop) {
  const SingleInputCase& c = GetParam();
  Journey j;
  ScreenState asking, pausing;
  j.backend.type(c.path)
      .check([&](const ScreenState& s) { asking = s; })
      .type(kLongName)
      .type("\r")
      .check([&](const ScreenState& s) { pausing = s; })
      .advanceMs(2000);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(asking.cursorRow, 6);
  EXPECT_EQ(asking.cursorCol, c.nameCol);
  EXPECT_EQ(asking.colour, 14);
  EXPECT_SCREEN(pausing, c.fixture);
  // What stays of the name: everything after the outcome's own cells.
  const int outcomeEnd = 18 + static_cast<int>(std::string(c.outcome).size());
  const int nameEnd = c.nameCol + 32;
  EXPECT_EQ(RowText(pausing, 6, outcomeEnd, nameEnd - 1),
            std::string(kLongName).substr(static_cast<std::size_t>(outcomeEnd - c.nameCol)));
  EXPECT_SCREEN(j.screen(), "desktop-after-pause");
}

TEST_P(SingleInputDialog, AnEmptyNameGivesTheSameOutcomeAndTheChainUnwindsToTheEnd) {
  const SingleInputCase& c = GetParam();
  Journey j;
  std::string outcome;
  const auto length = static_cast<int>(std::string(c.outcome).size());
  j.backend.type(c.path)
      .type("\r")
      .check([&](const ScreenState& s) { outcome = RowText(s, 6, 18, 17 + length); })
      .advanceMs(2000)
      .type("q\r");
  // The dialog's desktop returns, the dialog returns, and every activation
  // below it has no rule left for its own command.
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SingleInputDialog,
    ::testing::Values(SingleInputCase{"Find", "f\rf\r", "dialog-find", 18, "FILE NOT FOUND"},
                      SingleInputCase{"Delete", "f\rd\r", "dialog-delete", 20, "FILE NOT FOUND"},
                      SingleInputCase{"Rename", "f\rr\r", "dialog-rename", 20, "FILE NOT FOUND"},
                      SingleInputCase{"QuickLoad", "i\rd\r", "dialog-quickload", 18, "FILE NOT FOUND!"},
                      SingleInputCase{"SaveAs", "a\rt\rhello\re\r", "dialog-saveas", 16, "FILE SAVED!"}),
    [](const ::testing::TestParamInfo<SingleInputCase>& param) { return std::string(param.param.name); });

struct TwoInputCase {
  const char* name;
  const char* path;
  const char* second;  // typed at the second prompt
  const char* fixture;
  int firstCol;   // where the first name starts on row 6
  int secondCol;  // where the second name starts on row 7
};

void PrintTo(const TwoInputCase& c, std::ostream* os) { *os << c.name; }

class TwoInputDialog : public ::testing::TestWithParam<TwoInputCase> {};

TEST_P(TwoInputDialog, AsksTheSecondNameAlsoAfterAnEmptyFirst) {
  const TwoInputCase& c = GetParam();
  Journey j;
  ScreenState second, pausing;
  j.backend.type(c.path)
      .type("\r")
      .check([&](const ScreenState& s) { second = s; })
      .type(c.second)
      .type("\r")
      .check([&](const ScreenState& s) { pausing = s; })
      .advanceMs(2000)
      .type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(second.cursorRow, 7);
  EXPECT_EQ(second.cursorCol, c.secondCol);
  EXPECT_SCREEN(pausing, c.fixture);
}

TEST_P(TwoInputDialog, BothNamesStayWholeBesideTheOutcomeRow) {
  const TwoInputCase& c = GetParam();
  Journey j;
  ScreenState pausing;
  j.backend.type(c.path).type("OLD.DIR\r").type(c.second).type("\r").check([&](const ScreenState& s) {
    pausing = s;
  });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(RowText(pausing, 6, c.firstCol, c.firstCol + 6), "OLD.DIR");
  const std::string second = c.second;
  EXPECT_EQ(RowText(pausing, 7, c.secondCol, c.secondCol + static_cast<int>(second.size()) - 1), second);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TwoInputDialog,
    ::testing::Values(TwoInputCase{"NewDirectory", "f\rn\r", "PROJECTS", "dialog-new", 13, 18},
                      TwoInputCase{"ChangeDirectory", "i\rc\r", "ARCHIVE", "dialog-change", 32, 17}),
    [](const ::testing::TestParamInfo<TwoInputCase>& param) { return std::string(param.param.name); });

TEST(FileDialogs, UppercaseMenuLettersOpenTheSameDialogs) {
  struct Case {
    const char* path;
    int titleCol;
    std::string title;
  };
  for (const Case& c : {Case{"F\rF\r", 24, "Find"}, Case{"f\rD\r", 24, "Delete"},
                        Case{"f\rR\r", 24, "Rename"}, Case{"f\rN\r", 24, "New"}, Case{"I\rC\r", 24, "Change"},
                        Case{"i\rD\r", 18, "Quick Load"}, Case{"a\rT\rx\rE\r", 24, "Save as..."}}) {
    Journey j;
    std::string title;
    j.backend.type(c.path).check([&](const ScreenState& s) {
      title = RowText(s, 4, c.titleCol, c.titleCol + static_cast<int>(c.title.size()) - 1);
    });
    EXPECT_EQ(j.run(), std::nullopt) << c.path;
    EXPECT_EQ(title, c.title) << c.path;
  }
}

TEST(FileDialogs, AKeyDuringThePauseEndsItAndStartsTheDesktopCommand) {
  Journey j;
  ScreenState desktop;
  j.backend.type("f\rf\r")
      .type("LETTER.TXT\r")
      .type("a")
      .check([&](const ScreenState& s) { desktop = s; })
      .type("\r");
  EXPECT_EQ(j.run(), std::nullopt);  // "a" opened the Applications window
  // No time passed: the desktop of 13:45:07 with the key as its command.
  EXPECT_EQ(RowText(desktop, 27, 66, 75), "1:45 PM 07");
  EXPECT_EQ(RowText(desktop, 2, 68, 78), "Command:? a");
  EXPECT_EQ(desktop.at(2, 78).fg, 2);
  EXPECT_EQ(desktop.cursorCol, 79);
  EXPECT_EQ(RowText(j.screen(), 9, 23, 34), "Applications");
}

TEST(FileDialogs, ARejectedNameIsAskedAgainAndTheOutcomeKeepsItsPlace) {
  Journey j;
  ScreenState pausing;
  j.backend.type("f\rf\r").type("a,b\r").type("x\r").check([&](const ScreenState& s) { pausing = s; });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(pausing, "dialog-find-redo");
}

TEST(FileDialogs, TheSecondUseShowsNothingOfTheFirst) {
  Journey j;
  ScreenState first, second;
  j.backend.type("f\rr\r")
      .type("FIRST.DOC")
      .check([&](const ScreenState& s) { first = s; })
      .type("\r")
      .advanceMs(2000)
      .type("f\rr\r")
      .check([&](const ScreenState& s) { second = s; });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(RowText(first, 6, 7, 28), "Rename what? FIRST.DOC");
  EXPECT_EQ(RowText(second, 6, 7, 28), "Rename what? " + std::string(9, ' '));
  EXPECT_EQ(second.cursorCol, 20);
}

}  // namespace
}  // namespace nuvo
