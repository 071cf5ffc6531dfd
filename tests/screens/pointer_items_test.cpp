// The items every screen offers a press: where they stand, what they type,
// that each one is a word the screen draws and a letter its rules take, and
// that choosing one leads exactly where typing its letter does.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/journey.h"
#include "support/param_name.h"
#include "support/screen_text.h"

namespace nuvo {

void PrintTo(const PointerItem& item, std::ostream* os) {
  *os << '"' << item.name << "\" row " << item.row;
  if (item.lastRow != 0) *os << "-" << item.lastRow;
  *os << " cols " << item.firstCol << "-" << item.lastCol << " letter ";
  if (item.letter < 32) {
    *os << "code " << static_cast<int>(item.letter);
  } else {
    *os << item.letter;
  }
}

namespace {

using testing::Journey;
using testing::RowText;

const Key kAltOne = Key::AltCode(1);

// How a journey gets to a screen from the start-up notice, step by step:
// typed text, or the character with code 1 that stops the running clock.
struct Reach {
  const char* typed;
  bool stopClock = false;
};

struct ItemsCase {
  const char* screen;
  std::vector<Reach> reach;  // after Shift alone at the notice
  std::vector<PointerItem> items;
  const char* ruleLetters;  // what the screen's prompt accepts, in rule order
  // Rule letters no drawn label shows, or a second rule for a letter that
  // already has its item. Each is explained where the case is.
  const char* unlabelled = "";
  bool pastNotice = true;
};

void PrintTo(const ItemsCase& c, std::ostream* os) { *os << c.screen; }

void Drive(Journey& j, const ItemsCase& c) {
  if (c.pastNotice) j.backend.modifier();
  for (const Reach& step : c.reach) {
    j.backend.type(step.typed);
    if (step.stopClock) j.backend.press(kAltOne);
  }
}

PointerItem Word(int row, int col, const std::string& word, char letter) {
  return PointerItem{row, col, col + static_cast<int>(word.size()) - 1, letter, word};
}

// A desktop icon: its picture from row 15 and its label on row 19.
PointerItem Icon(int firstCol, int lastCol, const std::string& label) {
  return PointerItem{15, firstCol, lastCol, static_cast<char>(label[0] - 'A' + 'a'), label, 19};
}

const std::vector<ItemsCase>& Cases() {
  static const std::vector<ItemsCase> cases = {
      // The notice waits for any key: a press anywhere ends it, no item needed.
      {"Splash", {}, {}, "", "", false},
      // "g" has two rules, one icon.
      {"MainDesktop",
       {},
       {Word(2, 2, "File", 'f'), Word(2, 9, "Options", 'i'), Word(2, 19, "Help", 'p'), Icon(3, 10, "Games"),
        Icon(25, 32, "Main"), Icon(37, 48, "Applications")},
       "fipgmag",
       "g"},
      {"FileMenu",
       {{"f\r"}},
       {Word(3, 5, "Find", 'f'), Word(4, 5, "Rename", 'r'), Word(5, 5, "New", 'n'), Word(6, 5, "Delete", 'd'),
        Word(7, 5, "Exit", 'x')},
       "xfrnd"},
      {"OptionsMenu",
       {{"i\r"}},
       {Word(3, 12, "Reload", 'l'), Word(4, 12, "Change..", 'c'), Word(5, 12, "Quickload", 'd'),
        Word(6, 12, "Config", 'f')},
       "lcdf"},
      {"HelpMenu",
       {{"p\r"}},
       {Word(3, 22, "Help", 'l'), Word(4, 22, "Using Help", 'u'), Word(5, 22, "About", 'b')},
       "lub"},
      {"MainWindow",
       {{"m\r"}},
       {Word(17, 17, "Files", 'l'), Word(17, 25, "Setup", 's'), Word(17, 33, "Display", 'd')},
       "lsd"},
      {"ApplicationsWindow",
       {{"a\r"}},
       {Word(16, 17, "Draw", 'a'), Word(16, 25, "Type", 't'), Word(16, 34, "Clock", 'c')},
       "atc"},
      {"GamesWindow", {{"g\r"}}, {Word(14, 17, "Solitare", 'o'), Word(15, 36, "B to go back", 'b')}, "bo"},
      // While the clock runs, its hint types the character with code 1.
      {"ClockRunning", {{"a\rc\r"}}, {Word(9, 19, "Hold ALT press 1 then B to go back", '\x01')}, "\x01"},
      {"ClockPrompt", {{"a\rc\r", true}}, {Word(9, 19, "Hold ALT press 1 then B to go back", 'b')}, "b"},
      // The File label opens the File menu with "f"; nothing on the screen shows its "b".
      {"DrawApp", {{"a\ra\r"}}, {Word(4, 3, "File", 'f')}, "bf", "b"},
      // The File label's "l" is no rule of the save question.
      {"TypeApp", {{"a\rt\r\r"}}, {Word(12, 5, "Yes", 'e'), Word(12, 11, "No", 'n'), Word(12, 16, "Quit", 'q')}, "enq"},
      // The File label's "l" opens the game's menu; no label shows the "f" of the desktop's.
      {"SolitaireTable", {{"g\ro\r"}}, {Word(4, 3, "File", 'l')}, "lf", "f"},
      {"SolitaireFileMenu", {{"g\ro\rl\r"}}, {Word(5, 5, "Deal", 'd'), Word(6, 5, "Exit", 'e')}, "ed"},
      {"SolitaireDealt", {{"g\ro\rl\rd\r"}}, {Word(4, 3, "File", 'l')}, "lf", "f"},
      // "y" is the answer read before the rules, "n" the rule.
      {"ExitConfirm", {{"f\rx\r"}}, {Word(16, 29, "Y", 'y'), Word(16, 34, "N", 'n')}, "yn"},
      {"FindDialog", {{"f\rf\r"}}, {}, ""},
      {"ChangeDirectory", {{"i\rc\r"}}, {}, ""},
      {"AboutBox", {{"p\rb\r"}}, {Word(12, 27, "B to go back.", 'b')}, "b"},
      {"HelpWelcome", {{"p\rl\r"}}, {Word(13, 30, "B to go back", 'b')}, "b"},
      {"UsingHelp", {{"p\ru\r"}}, {Word(13, 30, "B to go back", 'b')}, "b"},
      {"SetupWindow", {{"m\rs\r"}}, {Word(16, 35, "B to go back", 'b')}, "b"},
      {"DisplayWindow", {{"m\rd\r"}}, {Word(10, 34, "B to go back", 'b')}, "b"},
      {"FilesWindow", {{"m\rl\r"}}, {Word(16, 43, "B to go back", 'b')}, "b"},
      {"ConfigWindow", {{"i\rf\r"}}, {Word(8, 12, "Sound config", 's'), Word(9, 12, "Video config", 'v')}, "sv"},
      {"SoundConfig", {{"i\rf\rs\r"}}, {Word(8, 12, "PC sound", 'p'), Word(9, 12, "Sound Blaster", 's')}, "sp"},
      {"VideoConfig", {{"i\rf\rv\r"}}, {Word(8, 12, "ASICII graphics", 'a'), Word(9, 12, "VGA graphics", 'v')}, "av"},
  };
  return cases;
}

class ScreenItems : public ::testing::TestWithParam<ItemsCase> {};

// What the screen offers while it waits, as the back end is handed it.
TEST_P(ScreenItems, OffersItsLabelsWhoseLettersItsRulesTake) {
  const ItemsCase& c = GetParam();
  Journey j;
  Drive(j, c);
  std::vector<PointerItem> offered;
  ScreenState screen;
  j.backend.check([&](const ScreenState& s) {
    offered = j.backend.offered();
    screen = s;
  });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(offered, c.items);

  const std::string rules = c.ruleLetters;
  const std::string unlabelled = c.unlabelled;
  for (const PointerItem& item : offered) {
    // The item's cells hold its word, drawn on the screen (a block: its label on its last row).
    const int labelRow = item.bottomRow();
    const int labelEnd = item.lastRow == 0 ? item.lastCol : item.firstCol + static_cast<int>(item.name.size()) - 1;
    const std::string row = RowText(screen, labelRow, item.firstCol, item.lastCol);
    EXPECT_NE(row.find(item.name), std::string::npos) << item.name << " not drawn, row reads " << row;
    EXPECT_LE(labelEnd, item.lastCol);
    EXPECT_NE(rules.find(item.letter), std::string::npos) << "no rule takes the letter of " << item.name;
  }
  for (const char letter : rules) {
    const auto count =
        std::count_if(offered.begin(), offered.end(), [&](const PointerItem& item) { return item.letter == letter; });
    const bool excused = unlabelled.find(letter) != std::string::npos;
    EXPECT_TRUE(count == 1 || (count == 0 && excused) || (count == 1 && excused))
        << "rule letter " << letter << " has " << count << " items";
  }
  // In reading order, and no two on one cell.
  for (std::size_t i = 1; i < offered.size(); ++i) {
    const PointerItem& a = offered[i - 1];
    const PointerItem& b = offered[i];
    EXPECT_TRUE(a.row < b.row || (a.row == b.row && a.lastCol < b.firstCol)) << a.name << " then " << b.name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenItems, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.screen); });

// --- choosing an item against typing its letter ----------------------------

struct ChoiceCase {
  ItemsCase screen;
  PointerItem item;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.screen.screen << ", " << c.item.name; }

std::vector<ChoiceCase> Choices() {
  std::vector<ChoiceCase> choices;
  for (const ItemsCase& c : Cases()) {
    for (const PointerItem& item : c.items) choices.push_back(ChoiceCase{c, item});
  }
  return choices;
}

// What a journey showed where the user acted and where it ended, and every
// key that went into the buffer.
struct Record {
  std::optional<int> status;
  std::vector<ScreenState> atWaits;
  ScreenState last;
  std::vector<Key> keys;
};

// Reaches the screen, looks, acts as `act` says, looks again at the next
// wait (if the program still runs) and runs to the end of the script.
template <typename Act>
Record RunJourney(const ItemsCase& c, Act act) {
  Journey j;
  j.console.keepKeyHistory();
  Drive(j, c);
  Record record;
  const auto look = [&record](const ScreenState& s) { record.atWaits.push_back(s); };
  j.backend.check(look);
  act(j.backend);
  j.backend.check(look);
  record.status = j.run();
  record.last = j.backend.shown();
  record.keys = j.console.keyHistory();
  return record;
}

void ExpectSameJourney(const Record& a, const Record& b, bool sameKeys) {
  EXPECT_EQ(a.status, b.status);
  if (sameKeys) {
    EXPECT_EQ(a.keys, b.keys);
  }
  ASSERT_EQ(a.atWaits.size(), b.atWaits.size());
  for (std::size_t i = 0; i < a.atWaits.size(); ++i) EXPECT_TRUE(a.atWaits[i] == b.atWaits[i]) << "wait " << i;
  EXPECT_TRUE(a.last == b.last) << "the last pictures differ";
}

class ChoosingAnItem : public ::testing::TestWithParam<ChoiceCase> {};

// A press on the item leads where typing Esc, its letter and Enter does,
// with the same keys in the buffer (the clock's hint while the clock runs:
// Alt with 1); and where the letter and Enter alone lead, Esc changing
// nothing at an empty prompt.
TEST_P(ChoosingAnItem, LeadsWhereTypingItsKeysLeads) {
  const ChoiceCase& c = GetParam();
  const bool atPrompt = c.item.letter >= 32;
  const Key key = atPrompt ? Key::Char(static_cast<std::uint8_t>(c.item.letter))
                           : Key::AltCode(static_cast<std::uint8_t>(c.item.letter));
  const Record pressed = RunJourney(c.screen, [&](HeadlessBackend& b) { b.choose(c.item.name); });
  const Record typed = RunJourney(c.screen, [&](HeadlessBackend& b) {
    if (atPrompt) b.press(Key::Char(code::kEsc));
    b.press(key);
    if (atPrompt) b.press(Key::Char(code::kEnter));
  });
  ASSERT_FALSE(pressed.atWaits.empty());
  EXPECT_TRUE(pressed.atWaits[0] == typed.atWaits[0]);
  ExpectSameJourney(pressed, typed, true);
  if (atPrompt) {
    const Record letter =
        RunJourney(c.screen, [&](HeadlessBackend& b) { b.press(key).press(Key::Char(code::kEnter)); });
    ExpectSameJourney(pressed, letter, false);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryItem, ChoosingAnItem, ::testing::ValuesIn(Choices()), [](const auto& param) {
  return std::string(param.param.screen.screen) + "_" + testing::WordsName(param.param.item.name);
});

}  // namespace
}  // namespace nuvo
