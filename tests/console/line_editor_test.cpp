// ReadLine: the echo layout, the line editor's keys, parsing, and the keys
// that wait in the buffer.
#include <gtest/gtest.h>

#include <vector>

#include "headless/headless_backend.h"
#include "console/line_keys.h"
#include "console/text_console.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::RowText;

// Drives a TextConsole with keys scripted on a HeadlessBackend and compares the line returned, the
// cells shown, the cursor and the beeps. A test queues its whole script before it calls ReadLine,
// since that call runs until Enter, or a break, ends it. A check() placed before the final Enter
// copies the screen while the editor still waits; the console's own state afterwards shows the
// picture with the line end done. The small helpers build key lists, so that typed text and
// editing keys join into one sequence. Pause and PollKey are tested on the same key buffer that
// ReadLine empties.
Key C(char ch) { return Key::Char(static_cast<std::uint8_t>(ch)); }
// A key known by its scan code instead of a character, such as an arrow or F1.
Key X(std::uint8_t scanCode) { return Key::Extended(scanCode); }
std::vector<Key> Text(std::string_view text) {
  std::vector<Key> keys;
  for (char ch : text) keys.push_back(C(ch));
  return keys;
}
// The left list is taken by value, so adding keys to kOneTwoThree in one case leaves it unchanged
// for the next.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Gives each test its own back end and console, so no keys, beeps or cursor position carry over
// from another test.
class ReadLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.SetDisplayMode(12);
    backend.setClock(WallClock{});
  }
  // Reads the console as it is now; for the picture before Enter, use a copy made by check()
  // instead.
  std::string cells(int row, int from, int to) { return RowText(console.state(), row, from, to); }

  // Must stay above console, which is built from it: members are constructed in the order they are
  // declared.
  HeadlessBackend backend;
  TextConsole console{backend};
};

// The prompt at column 76 takes 76 and 77, which leaves three cells, 78 to 80. "b" waits at column
// 79, "abc" fills the row and waits at the start of row 3, and "abcd" puts its d there.
TEST_F(ReadLineTest, CommandPromptLayoutWrapsTheFourthCharacter) {
  struct Case {
    std::string typed;
    int waitRow, waitCol;  // where the cursor waits before Enter
  };
  for (const Case& c : {Case{"b", 2, 79}, Case{"abc", 3, 1}, Case{"abcd", 3, 2}}) {
    HeadlessBackend b;
    TextConsole con(b);
    con.SetDisplayMode(12);
    con.MoveCursor(3, 1);
    // Text already on the next row shows which of its cells the echo overwrites.
    con.PrintText("under");
    con.MoveCursor(2, 76);
    ScreenState waiting;
    b.type(c.typed).check([&](const ScreenState& s) { waiting = s; }).type("\r");
    EXPECT_EQ(con.ReadLine(""), c.typed);
    EXPECT_EQ(RowText(waiting, 2, 76, 77), "? ");
    EXPECT_EQ(waiting.cursorRow, c.waitRow) << c.typed;
    EXPECT_EQ(waiting.cursorCol, c.waitCol) << c.typed;
    EXPECT_TRUE(waiting.cursorVisible);
    // Padded to three cells, so "b" must leave 79 and 80 blank, and "abcd" is compared only up to
    // its c.
    EXPECT_EQ(RowText(waiting, 2, 78, 80), (c.typed + "   ").substr(0, 3));
    // Three letters: the editor writes a blank at row 3, column 1 and waits there.
    if (c.typed.size() == 3) {
      EXPECT_EQ(RowText(waiting, 3, 1, 5), " nder");
    } else if (c.typed.size() == 4) {
      EXPECT_EQ(RowText(waiting, 3, 1, 5), "dnder");
    }
    // Enter goes to the row below the one where the cursor waited, not below the prompt: "abc"
    // waited on row 3, so it ends on row 4.
    const int afterRow = c.typed.size() >= 3 ? 4 : 3;
    EXPECT_EQ(con.state().cursorRow, afterRow) << c.typed;
    EXPECT_EQ(con.state().cursorCol, 1);
    EXPECT_FALSE(con.state().cursorVisible);
  }
}

struct EditCase {
  const char* name;
  std::vector<Key> keys;  // Enter follows
  std::string echo;       // row 5 from column 3, 16 cells
  int cursorCol;          // where the cursor waits before Enter
  std::string item;       // what ReadLine returns
  // Counts keys the editor refuses; a case that leaves it out expects silence.
  int beeps = 0;
};

// GoogleTest calls this to describe a parameter. PrintToString escapes the control codes that some
// echoes hold.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name << ": " << c.keys.size() << " keys, then Enter; shows " << ::testing::PrintToString(c.echo)
      << ", returns " << ::testing::PrintToString(c.item);
}

// ReadLineTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LineEditorTest : public ReadLineTest, public ::testing::WithParamInterface<EditCase> {};

// With the prompt at column 1 the text starts at column 3, so the cursor column is 3 plus the
// position in the line: after "abc" it is 6.
TEST_P(LineEditorTest, KeysEditTheLine) {
  const EditCase& c = GetParam();
  console.MoveCursor(5, 1);
  ScreenState waiting;
  for (Key k : c.keys) backend.press(k);
  backend.check([&](const ScreenState& s) { waiting = s; }).type("\r");
  EXPECT_EQ(console.ReadLine(""), c.item);
  EXPECT_EQ(RowText(waiting, 5, 1, 2), "? ");
  // The blanks up to 16 cells matter: a deletion that left an old character on the screen would
  // fail here.
  EXPECT_EQ(RowText(waiting, 5, 3, 18), (c.echo + std::string(16, ' ')).substr(0, 16));
  EXPECT_EQ(waiting.cursorCol, c.cursorCol);
  EXPECT_EQ(backend.beeps(), c.beeps);
}

// Becomes part of the test's name, so each case needs a unique name of letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<EditCase>& param) { return param.param.name; }

// Its words start at columns 3, 7 and 11 of the echo, which the word-movement cases count on.
const std::vector<Key> kOneTwoThree = Text("one two three");

// In OverwriteIsTheStartMode the cursor goes from 6 back to 4, X replaces the b, and it waits at
// 5. In CtrlLeftGoesToWordStarts it goes from 16 to 11, then 7, and X takes the t of "two". After
// "ab", Tab fills positions 2 to 7, so c lands at column 11 and the cursor at 12.
// TabAtTheStartGivesEightBlanks returns only "x" although the blanks are echoed, because blanks
// before an item are dropped when the line is parsed.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
    ::testing::Values(
        EditCase{"Typing", Text("abc"), "abc", 6, "abc"},
        EditCase{"OverwriteIsTheStartMode", Text("abc") + std::vector{X(scan::kLeft), X(scan::kLeft), C('X')},
                 "aXc", 5, "aXc"},
        EditCase{"InsertMovesTheRestRight",
                 Text("abc") + std::vector{X(scan::kLeft), X(scan::kLeft), X(scan::kInsert), C('X')}, "aXbc", 5,
                 "aXbc"},
        EditCase{"CtrlRTogglesInsert", Text("abc") + std::vector{C(code::kCtrlK), C(code::kCtrlR), C('Z')}, "Zabc",
                 4, "Zabc"},
        EditCase{"BackspaceDeletesBefore", Text("abc") + std::vector{C(code::kBackspace)}, "ab", 5, "ab"},
        EditCase{"BackspaceAtStartDeletesAtPosition", Text("abc") + std::vector{X(scan::kHome), C(code::kBackspace)}, "bc", 3,
                 "bc"},
        EditCase{"DeleteInTheMiddle", Text("abc") + std::vector{X(scan::kLeft), X(scan::kLeft), X(scan::kDelete)},
                 "ac", 4, "ac"},
        EditCase{"EscEmptiesTheLine", Text("abc") + std::vector{C(code::kEsc), C('d')}, "d", 4, "d"},
        EditCase{"CtrlUEmptiesTheLine", Text("abc") + std::vector{C(code::kCtrlU)}, "", 3, ""},
        EditCase{"LeftStopsAtTheStart", Text("ab") + std::vector{X(scan::kLeft), X(scan::kLeft), X(scan::kLeft)},
                 "ab", 3, "ab"},
        EditCase{"RightAtTheEndEntersABlank", Text("ab") + std::vector{X(scan::kRight), C('c')}, "ab c", 7,
                 "ab c"},
        EditCase{"CtrlBracketAndCtrlBackslashMove",
                 Text("abc") + std::vector{C(code::kCtrlBracket), C(code::kCtrlBracket), C(code::kCtrlBackslash),
                                           C('Z')},
                 "abZ", 6, "abZ"},
        EditCase{"HomeAndEnd", Text("abc") + std::vector{X(scan::kHome), C('Z'), X(scan::kEnd), C('!')}, "Zbc!", 7,
                 "Zbc!"},
        EditCase{"CtrlKAndCtrlN", Text("abc") + std::vector{C(code::kCtrlK), C('Z'), C(code::kCtrlN), C('!')},
                 "Zbc!", 7, "Zbc!"},
        EditCase{"TabFillsToAMultipleOfEight", Text("ab") + std::vector{C(code::kTab), C('c')}, "ab      c", 12,
                 "ab      c"},
        EditCase{"TabAtTheStartGivesEightBlanks", std::vector{C(code::kTab), C('x')}, "        x", 12,
                 "x"},
        EditCase{"CtrlLeftGoesToWordStarts",
                 kOneTwoThree + std::vector{X(scan::kCtrlLeft), X(scan::kCtrlLeft), C('X')}, "one Xwo three", 8,
                 "one Xwo three"},
        EditCase{"CtrlBLikeCtrlLeft", Text("ab cd") + std::vector{C(code::kCtrlB), C('X')}, "ab Xd", 7, "ab Xd"},
        EditCase{"CtrlRightGoesToTheNextWord",
                 kOneTwoThree + std::vector{X(scan::kHome), X(scan::kCtrlRight), C(code::kCtrlF), C('X')},
                 "one two Xhree", 12, "one two Xhree"},
        EditCase{"CtrlRightAtTheLastWordGoesToTheEnd",
                 Text("ab cd") + std::vector{C(code::kCtrlK), C(code::kCtrlF), C(code::kCtrlF), C('!')}, "ab cd!", 9,
                 "ab cd!"},
        EditCase{"CtrlEndDeletesToTheEnd",
                 Text("abcdef") + std::vector{X(scan::kHome), X(scan::kRight), X(scan::kRight), X(scan::kCtrlEnd)},
                 "ab", 5, "ab"},
        EditCase{"CtrlEDeletesToTheEnd", Text("abcdef") + std::vector{C(code::kCtrlK), C(code::kCtrlE)}, "", 3,
                 ""},
        EditCase{"ArrowsUpAndDownBeep", Text("ab") + std::vector{X(scan::kUp), X(scan::kDown)}, "ab", 5, "ab",
                 2},
        EditCase{"CtrlHomeAndPageUpBeep", Text("ab") + std::vector{X(scan::kCtrlHome), X(scan::kPageUp)}, "ab",
                 5, "ab", 2},
        EditCase{"ControlCodesThatBeep",
                 Text("ab") + std::vector{C(code::kCtrlG), C(code::kCtrlL), C(code::kCtrlCaret),
                                          C(code::kCtrlUnderscore)},
                 "ab", 5, "ab", 4},
        EditCase{"FunctionKeysAndCtrlJAreIgnored",
                 Text("ab") + std::vector{X(scan::kF1), X(scan::kF10), X(scan::kF12), C(code::kCtrlJ),
                                          C(code::kCtrlT)},
                 "ab", 5, "ab"},
        EditCase{"CtrlLettersThatAreCharacters", std::vector{C(1), C(4), C(15), C(26)}, "\x01\x04\x0f\x1a", 7,
                 "\x01\x04\x0f\x1a"},
        EditCase{"HighCodesEcho", std::vector{C(static_cast<char>(130)), C(static_cast<char>(219))},
                 "\x82\xdb", 5, "\x82\xdb"}),
    CaseName);

// Of 257 letters the first 255 are kept, and each of the last two is dropped with a beep.
TEST_F(ReadLineTest, TheLineHoldsAtMost255Characters) {
  console.MoveCursor(5, 1);
  backend.type(std::string(257, 'q')).type("\r");
  EXPECT_EQ(console.ReadLine(""), std::string(255, 'q'));
  EXPECT_EQ(backend.beeps(), 2);
  // In insert mode too, once the line is full.
  HeadlessBackend b;
  // A new back end starts the beep count at 0 again.
  TextConsole con(b);
  con.SetDisplayMode(12);
  con.MoveCursor(5, 1);
  // Home and Insert come first so that Z would have to push the full line to 256 characters; it is
  // refused and nothing moves.
  b.type(std::string(255, 'q')).press(Key::Extended(scan::kHome)).press(Key::Extended(scan::kInsert)).type("Z\r");
  EXPECT_EQ(con.ReadLine(""), std::string(255, 'q'));
  EXPECT_EQ(b.beeps(), 1);
}

// The keys that share an edit in the editor's table all act alike: each gives
// the same line, the same picture and the same beeps from the same start.
TEST(LineEditorBindings, KeysThatShareAnEditActAlike) {
  struct Outcome {
    std::string line;
    std::string row;
    int beeps;
  };
  // The cursor starts on the d of "ab cd", so there is text on both sides for a key to move over
  // or delete. The X typed afterwards shows where the key left the cursor and whether insert mode
  // is on.
  auto run = [](Key key) {
    HeadlessBackend b;
    TextConsole con(b);
    con.SetDisplayMode(12);
    con.MoveCursor(5, 1);
    b.type("ab cd").press(Key::Extended(scan::kLeft)).press(key).type("X\r");
    std::string line;
    // A break becomes a line of its own, so a key that ends the input can be compared like the
    // others.
    try {
      line = con.ReadLine("");
    } catch (const BreakCondition&) {
      line = "<break>";
    }
    return Outcome{line, RowText(con.state(), 5, 1, 12), b.beeps()};
  };
  const auto bindings = LineEditorBindings();
  for (const KeyBinding& first : bindings) {
    const Outcome expected = run(first.key);
    for (const KeyBinding& other : bindings) {
      if (other.edit != first.edit) continue;
      const Outcome got = run(other.key);
      EXPECT_EQ(got.line, expected.line) << static_cast<int>(other.key.code) << "/" << static_cast<int>(other.key.scan);
      EXPECT_EQ(got.row, expected.row);
      EXPECT_EQ(got.beeps, expected.beeps);
    }
  }
  // The table's keys are each bound once.
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    // Only pairs with j after i are compared, so no binding is tested against itself.
    for (std::size_t j = i + 1; j < bindings.size(); ++j) EXPECT_FALSE(bindings[i].key == bindings[j].key);
  }
}

// The echo puts "abc" at 78 to 80 and "def" on row 3. Ctrl+K returns to the start and Ctrl+E
// deletes all six, so both rows must be blanked and the cursor brought back up to row 2.
TEST_F(ReadLineTest, DeletingBlanksTheCellsAcrossARowBoundary) {
  console.MoveCursor(2, 76);
  ScreenState before, after;
  backend.type("abcdef").check([&](const ScreenState& s) { before = s; });
  backend.press(C(code::kCtrlK)).press(C(code::kCtrlE)).check([&](const ScreenState& s) { after = s; }).type("\r");
  EXPECT_EQ(console.ReadLine(""), "");
  EXPECT_EQ(RowText(before, 3, 1, 3), "def");
  EXPECT_EQ(RowText(after, 2, 78, 80), "   ");
  EXPECT_EQ(RowText(after, 3, 1, 3), "   ");
  EXPECT_EQ(after.cursorRow, 2);
  EXPECT_EQ(after.cursorCol, 78);
}

TEST_F(ReadLineTest, EchoScrollsAtTheBottomOfTheRegion) {
  console.MoveCursor(29, 75);
  console.PrintText("p");
  // The prompt takes 77 and 78, and a and b take 79 and 80, so c is the first character that needs
  // a new row.
  console.MoveCursor(29, 77);
  ScreenState waiting;
  backend.type("abcdef").check([&](const ScreenState& s) { waiting = s; }).type("\r");
  EXPECT_EQ(console.ReadLine(""), "abcdef");
  // Row 29 moved up to row 28; the echo continued on the new row 29.
  EXPECT_EQ(RowText(waiting, 28, 75, 80), "p ? ab");
  EXPECT_EQ(RowText(waiting, 29, 1, 5), "cdef ");
  EXPECT_EQ(waiting.cursorRow, 29);
  EXPECT_EQ(waiting.cursorCol, 5);
  // Enter's line end scrolls once more.
  EXPECT_EQ(cells(27, 75, 80), "p ? ab");
  // The cursor stays on the last row, because the text moved up instead.
  EXPECT_EQ(console.state().cursorRow, 29);
}

// Blanks around an item are dropped, but those inside quotes stay. A comma outside quotes, or
// anything but blanks after the closing quote, rejects the line; a missing closing quote does not.
// An empty line is a valid empty item, distinct from nullopt.
TEST(ParseLine, OneItemPerLine) {
  struct Case {
    const char* line;
    std::optional<std::string> item;
  };
  const Case cases[] = {
      {"b", "b"},           {"  b  ", "b"},        {"\"b\"", "b"},          {"\"b\"   ", "b"},
      {"", ""},             {"    ", ""},          {"\"a,b\"", "a,b"},      {"\"open", "open"},
      {"  \" b \"", " b "}, {"a,b", std::nullopt}, {"b,", std::nullopt},    {",", std::nullopt},
      {"\"b\" x", std::nullopt}, {"\"b\",", std::nullopt}, {"B", "B"},      {"fi", "fi"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLine(c.line), c.item) << "line: [" << c.line << "]";
}

// Enter leaves the cursor on row 7, yet the message goes to row 8, so row 7 keeps its text. The
// new prompt starts at column 1, not at the first prompt's column 3.
TEST_F(ReadLineTest, RejectedLineAsksAgainBelowRedoFromStart) {
  console.MoveCursor(7, 3);
  console.PrintText("row seven stays");
  console.SetColour(14);
  console.MoveCursor(6, 3);
  backend.type("a,b\rok\r");
  EXPECT_EQ(console.ReadLine(""), "ok");
  EXPECT_EQ(cells(6, 3, 7), "? a,b");
  EXPECT_EQ(cells(7, 3, 17), "row seven stays");
  EXPECT_EQ(cells(8, 1, 15), "Redo from start");
  EXPECT_EQ(console.state().at(8, 1).fg, 14);
  EXPECT_EQ(cells(9, 1, 4), "? ok");
  EXPECT_EQ(console.state().cursorRow, 10);
}

// Nine letters from column 7 end at 15, so "? " takes 16 and 17. The prompt is not part of the
// returned item.
TEST_F(ReadLineTest, PromptTextComesBeforeTheQuestionMark) {
  console.MoveCursor(6, 7);
  backend.type("\r");
  EXPECT_EQ(console.ReadLine("Find what"), "");
  EXPECT_EQ(cells(6, 7, 17), "Find what? ");
}

TEST_F(ReadLineTest, AKeyLeftInTheBufferIsTheFirstCharacter) {
  backend.type("f");
  // The "f" ends this pause but stays in the buffer, where ReadLine finds it.
  console.Pause(0);
  console.MoveCursor(2, 76);
  ScreenState waiting;
  backend.check([&](const ScreenState& s) { waiting = s; }).type("\r");
  EXPECT_EQ(console.ReadLine(""), "f");
  EXPECT_EQ(RowText(waiting, 2, 76, 78), "? f");
}

// A break leaves by exception, so the caller never receives the "ab" typed before it.
TEST_F(ReadLineTest, CtrlCAndCtrlBreakEndTheLine) {
  console.MoveCursor(2, 76);
  backend.type("ab").press(C(code::kCtrlC));
  EXPECT_THROW(console.ReadLine(""), BreakCondition);

  // Ctrl+Break comes as an event of its own, not as a key with code 3, and is tried here with no
  // keys waiting.
  HeadlessBackend b;
  TextConsole con(b);
  b.ctrlBreak();
  EXPECT_THROW(con.ReadLine(""), BreakCondition);
}

// A code typed as its number with Alt held is always the character: 3 is a
// heart, not Ctrl+C; 13 a note, not Enter; 8 is not Backspace.
TEST_F(ReadLineTest, CodesTypedWithAltAreCharacters) {
  console.MoveCursor(2, 76);
  backend.press(Key::AltCode(3)).press(Key::AltCode(13)).press(Key::AltCode(8));
  backend.press(Key::AltCode(27)).press(Key::AltCode(65)).type("\r");
  // The literal is split because A is a hexadecimal digit and would otherwise be read as part of
  // the \x1b escape.
  EXPECT_EQ(console.ReadLine(""), "\x03\x0D\x08\x1b" "A");
  EXPECT_EQ(console.state().at(2, 78).ch, 3);
  EXPECT_EQ(console.state().at(2, 80).ch, 8);
  EXPECT_EQ(console.state().at(3, 1).ch, 27);
  EXPECT_EQ(console.state().at(3, 2).ch, 'A');
  EXPECT_EQ(backend.beeps(), 0);
  // PollKey gives the code's one-character text, as for the key that shares it.
  backend.press(Key::AltCode(1)).press(Key::AltCode(3));
  // The limit of 100 polls makes a lost key fail the test instead of hanging it.
  auto poll = [&] {
    std::string key;
    for (int i = 0; i < 100 && key.empty(); ++i) key = console.PollKey();
    return key;
  };
  EXPECT_EQ(poll(), std::string(1, '\x01'));
  EXPECT_EQ(poll(), std::string(1, '\x03'));
}

TEST_F(ReadLineTest, CtrlBreakWaitsUntilTheBufferIsEmpty) {
  EXPECT_EQ(console.PollKey(), "");  // the picture is shown: the next poll waits
  backend.ctrlBreak();
  EXPECT_EQ(console.PollKey(), "");  // noticed, not delivered
  backend.typeAhead("x");
  console.MoveCursor(2, 76);
  // The x arrived after the break but is still read and echoed first; only then does the break end
  // the line.
  EXPECT_THROW(console.ReadLine(""), BreakCondition);
  EXPECT_EQ(cells(2, 76, 78), "? x");
}

TEST_F(ReadLineTest, PollKeyNeverWaitsForAKey) {
  EXPECT_EQ(console.PollKey(), "");
  backend.press(C(1)).extended(scan::kUp).extended(scan::kF1);
  EXPECT_EQ(console.PollKey(), std::string(1, '\x01'));
  // An extended key gives a zero character and then its scan code, 72 or 'H' for Up. The length is
  // passed because the literal would otherwise end at the zero.
  EXPECT_EQ(console.PollKey(), std::string("\0H", 2));
  EXPECT_EQ(console.PollKey(), std::string("\0;", 2));
  EXPECT_EQ(console.PollKey(), "");
  backend.press(C(code::kCtrlC));
  // PollKey hands Ctrl+C over as text, where ReadLine throws.
  EXPECT_EQ(console.PollKey(), std::string(1, '\x03'));
}

TEST_F(ReadLineTest, PauseCountsPcTimerTicksAndOnlyANewKeyEndsIt) {
  backend.setClock(WallClock{});
  backend.typeAhead("k");
  console.Pause(2);  // the waiting key does not end it: 36 ticks pass
  // A tick lasts 65536 / 1193182 of a second, so 36 of them come to 1,977,314 microseconds, a
  // little less than two seconds.
  EXPECT_EQ(backend.monotonic().count(), 36LL * 65536 * 1'000'000 / 1'193'182);
  EXPECT_EQ(console.bufferedKeys(), 1u);

  // Starts the monotonic count at 0 again, which the 500'000 below relies on.
  backend.setClock(WallClock{});
  backend.advanceMs(500).type("z");
  console.Pause(2);
  EXPECT_EQ(backend.monotonic().count(), 500'000);
  EXPECT_EQ(console.bufferedKeys(), 2u);  // the key that ended it stays

  backend.modifier();
  console.Pause(0);  // Shift alone: ends it and leaves nothing
  EXPECT_EQ(console.bufferedKeys(), 2u);
  EXPECT_EQ(console.PollKey(), "k");
  EXPECT_EQ(console.PollKey(), "z");
}

TEST_F(ReadLineTest, TypeAheadPastTheBufferBeepsAndDrops) {
  // The ten keys too many beep before the poll takes its one, so the buffer ends one short of
  // full.
  backend.typeAhead(std::string(TextConsole::kKeyBufferSize + 10, 'a'));
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.bufferedKeys(), TextConsole::kKeyBufferSize - 1);
  EXPECT_EQ(backend.beeps(), 10);
}

}  // namespace
}  // namespace nuvo
