// A press of the pointer: what it types in each kind of wait, on the model
// alone and through the console's waits.
#include "console/pointer_press.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_console.h"
#include "headless/headless_backend.h"
#include "support/param_name.h"

namespace nuvo {
namespace {

const Key kEsc = Key::Char(code::kEsc);
const Key kEnter = Key::Char(code::kEnter);

// A one-row word at row 2, columns 2 to 5, and a block of rows 15 to 19,
// columns 37 to 48; the word on row 9 types the character with code 1.
const std::vector<PointerItem> kItems = {
    {2, 2, 5, 'f', "File"},
    {15, 37, 48, 'a', "Applications", 19},
    {9, 19, 52, '\x01', "Back"},
};

struct PressCase {
  const char* name;
  PressWait wait;
  int rows;
  int row;
  int col;
  bool endsWait;
  std::vector<Key> keys;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressKeysTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressKeysTest, TypesTheKeysOfTheChoiceForTheWait) {
  const PressCase& c = GetParam();
  const PressOutcome outcome = PressKeys(c.wait, kItems, c.rows, c.row, c.col);
  EXPECT_EQ(outcome.endsWait, c.endsWait);
  EXPECT_EQ(outcome.keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, PressKeysTest,
    ::testing::Values(
        // A line read: an item's cells, first to last, and the block's rows.
        PressCase{"line, first cell of a word", PressWait::kLine, 30, 2, 2, false, {kEsc, Key::Char('f'), kEnter}},
        PressCase{"line, last cell of a word", PressWait::kLine, 30, 2, 5, false, {kEsc, Key::Char('f'), kEnter}},
        PressCase{"line, just past a word", PressWait::kLine, 30, 2, 6, false, {}},
        PressCase{"line, just before a word", PressWait::kLine, 30, 2, 1, false, {}},
        PressCase{"line, row under a word", PressWait::kLine, 30, 3, 3, false, {}},
        PressCase{"line, top of a block", PressWait::kLine, 30, 15, 37, false, {kEsc, Key::Char('a'), kEnter}},
        PressCase{"line, bottom of a block", PressWait::kLine, 30, 19, 48, false, {kEsc, Key::Char('a'), kEnter}},
        PressCase{"line, under a block", PressWait::kLine, 30, 20, 40, false, {}},
        PressCase{"line, control code item", PressWait::kLine, 30, 9, 30, false, {kEsc, Key::AltCode(1), kEnter}},
        // A key poll: the item's key alone, typed as Alt with its code.
        PressCase{"poll, on the hint", PressWait::kPoll, 30, 9, 52, false, {Key::AltCode(1)}},
        PressCase{"poll, on a word", PressWait::kPoll, 30, 2, 3, false, {Key::Char('f')}},
        PressCase{"poll, on nothing", PressWait::kPoll, 30, 10, 30, false, {}},
        // A wait for any key: anywhere on the picture, items or not.
        PressCase{"any key, on nothing", PressWait::kAnyKey, 25, 25, 80, true, {}},
        PressCase{"any key, on an item", PressWait::kAnyKey, 30, 2, 2, true, {}},
        PressCase{"any key, below a 25 row picture", PressWait::kAnyKey, 25, 26, 1, false, {}},
        PressCase{"any key, column 81", PressWait::kAnyKey, 30, 1, 81, false, {}},
        PressCase{"any key, row 0", PressWait::kAnyKey, 30, 0, 1, false, {}},
        // No wait that reads a press: nothing, on an item too.
        PressCase{"no wait, on an item", PressWait::kNone, 30, 2, 2, false, {}}),
    [](const auto& param) { return testing::WordsName(param.param.name); });

TEST(ItemAt, TheFirstItemCoveringTheCellWins) {
  const std::vector<PointerItem> overlapping = {{2, 2, 5, 'f', "File"}, {2, 4, 8, 'x', "Other"}};
  ASSERT_NE(ItemAt(overlapping, 2, 4), nullptr);
  EXPECT_EQ(ItemAt(overlapping, 2, 4)->letter, 'f');
  EXPECT_EQ(ItemAt(overlapping, 2, 7)->letter, 'x');
  EXPECT_EQ(ItemAt(overlapping, 2, 9), nullptr);
}

// --- through the console's waits -------------------------------------------

class ConsolePressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.SetDisplayMode(12);
    console.keepKeyHistory();
  }
  HeadlessBackend backend;
  TextConsole console{backend};
};

TEST_F(ConsolePressTest, AtALineReadAPressReplacesWhatWasTypedWithTheItemsLetter) {
  console.offerItems(kItems);
  backend.type("xyz").pressAt(2, 4);
  console.MoveCursor(2, 76);
  EXPECT_EQ(console.ReadLine(""), "f");
  const std::vector<Key> typed = {Key::Char('x'), Key::Char('y'), Key::Char('z'), kEsc, Key::Char('f'), kEnter};
  EXPECT_EQ(console.keyHistory(), typed);
}

TEST_F(ConsolePressTest, AtALineReadWithoutItemsAPressTypesNothing) {
  backend.type("ab").pressAt(2, 4).type("c\r");
  console.MoveCursor(6, 7);
  EXPECT_EQ(console.ReadLine("Find what"), "abc");
  EXPECT_EQ(console.keyHistory().size(), 4u);
}

TEST_F(ConsolePressTest, AtALineReadAPressBesideTheItemsTypesNothing) {
  console.offerItems(kItems);
  backend.type("q").pressAt(2, 6).pressAt(3, 2).type("\r");
  console.MoveCursor(2, 76);
  EXPECT_EQ(console.ReadLine(""), "q");
}

TEST_F(ConsolePressTest, APauseEndsAtAPressAnywhereAndKeepsTheBufferAsItWas) {
  backend.typeAhead("k").pressAt(28, 70);
  console.Pause(0);
  EXPECT_TRUE(backend.scriptDone());
  EXPECT_EQ(console.bufferedKeys(), 1u);  // the key typed before the wait, not the press
  EXPECT_EQ(console.keyHistory(), std::vector<Key>{Key::Char('k')});
}

TEST_F(ConsolePressTest, ATimedPauseEndsEarlyAtAPressButNotAtOneOffThePicture) {
  backend.advanceMs(500).pressAt(31, 1).advanceMs(500).pressAt(30, 80);
  console.Pause(2);
  EXPECT_TRUE(backend.scriptDone());
  EXPECT_EQ(backend.monotonic().count(), 1'000'000);
  EXPECT_EQ(console.bufferedKeys(), 0u);
}

TEST_F(ConsolePressTest, AtAKeyPollAPressOnTheItemTypesItsKeyAlone) {
  console.offerItems(kItems);
  backend.pressAt(30, 1).pressAt(9, 19);
  std::string key;
  for (int poll = 0; poll < 10 && key.empty(); ++poll) key = console.PollKey();
  EXPECT_EQ(key, std::string(1, '\x01'));
  EXPECT_TRUE(backend.scriptDone());
  // The press on nothing typed nothing.
  EXPECT_EQ(console.keyHistory(), std::vector<Key>{Key::AltCode(1)});
}

TEST_F(ConsolePressTest, ItemsGoToTheBackEndBeforeThePictureAndOnlyWhenTheyChange) {
  backend.keepFrames();
  backend.modifier().modifier().modifier();
  console.offerItems(kItems);
  console.Pause(0);
  const int offersAfterFirst = backend.offers();
  console.MoveCursor(5, 5);
  console.PrintText("x");
  console.Pause(0);  // the picture changed, the items did not
  EXPECT_EQ(backend.offers(), offersAfterFirst);
  console.offerItems({});
  console.Pause(0);  // only the items changed: the back end hears of it
  EXPECT_EQ(backend.offers(), offersAfterFirst + 1);
  ASSERT_EQ(backend.frameItems().size(), 3u);
  EXPECT_EQ(backend.frameItems()[0], kItems);
  EXPECT_EQ(backend.frameItems()[1], kItems);
  EXPECT_TRUE(backend.frameItems()[2].empty());
}

TEST_F(ConsolePressTest, ClearingTheScreenWithdrawsItsItemsAndMarks) {
  console.offerItems(kItems);
  console.markItem(kItems[0]);
  console.ClearScreen();
  EXPECT_TRUE(console.offeredItems().empty());
  EXPECT_TRUE(console.markedItems().empty());
}

}  // namespace
}  // namespace nuvo
