// Whole journeys made by presses alone, against the same journeys typed:
// the same pictures at every wait, the same last picture and the same keys
// in the keyboard buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/journey.h"
#include "support/param_name.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;

constexpr const char* kHint = "Hold ALT press 1 then B to go back";

// One thing the user does: choose the item of that name (typed: Esc, its
// letter and Enter; the character with code 1 as Alt with 1, alone), press
// anywhere while the program waits for any key (typed: Shift alone), or
// type a text where a press chooses nothing (a dialog's name), or let time
// pass.
struct Act {
  enum Kind { kChoose, kAnywhere, kType, kWait } kind;
  const char* text = "";
  char letter = 0;
  long long ms = 0;
};

Act Choose(const char* name, char letter) { return Act{Act::kChoose, name, letter}; }
Act Anywhere() { return Act{Act::kAnywhere}; }
Act Type(const char* text) { return Act{Act::kType, text}; }
Act Wait(long long ms) { return Act{Act::kWait, "", 0, ms}; }

struct JourneyCase {
  const char* name;
  std::vector<Act> acts;  // from the start-up notice
  const char* fixture;    // the picture it ends on, waiting
};

void PrintTo(const JourneyCase& c, std::ostream* os) { *os << c.name; }

struct Record {
  std::optional<int> status;
  std::vector<ScreenState> atWaits;
  ScreenState last;
  std::vector<Key> keys;
};

Record RunJourney(const JourneyCase& c, bool byPointer) {
  Journey j;
  j.console.keepKeyHistory();
  Record record;
  const auto look = [&record](const ScreenState& s) { record.atWaits.push_back(s); };
  for (const Act& act : c.acts) {
    j.backend.check(look);
    switch (act.kind) {
      case Act::kChoose:
        if (byPointer) {
          j.backend.choose(act.text);
        } else if (act.letter < 32) {
          j.backend.press(Key::AltCode(static_cast<std::uint8_t>(act.letter)));
        } else {
          j.backend.press(Key::Char(code::kEsc)).press(Key::Char(static_cast<std::uint8_t>(act.letter))).type("\r");
        }
        break;
      case Act::kAnywhere:
        if (byPointer) {
          j.backend.pressAt(13, 40);
        } else {
          j.backend.modifier();
        }
        break;
      case Act::kType: j.backend.type(act.text); break;
      case Act::kWait: j.backend.advanceMs(act.ms); break;
    }
  }
  record.status = j.run();
  record.last = j.screen();
  record.keys = j.console.keyHistory();
  return record;
}

class PointerJourney : public ::testing::TestWithParam<JourneyCase> {};

TEST_P(PointerJourney, EndsWhereTheTypedJourneyEnds) {
  const JourneyCase& c = GetParam();
  const Record pressed = RunJourney(c, true);
  const Record typed = RunJourney(c, false);
  EXPECT_EQ(pressed.status, std::nullopt);
  EXPECT_EQ(typed.status, std::nullopt);
  EXPECT_EQ(pressed.keys, typed.keys);
  ASSERT_EQ(pressed.atWaits.size(), typed.atWaits.size());
  for (std::size_t i = 0; i < pressed.atWaits.size(); ++i) {
    EXPECT_TRUE(pressed.atWaits[i] == typed.atWaits[i]) << "before act " << i;
  }
  EXPECT_SCREEN(pressed.last, c.fixture);
  EXPECT_SCREEN(typed.last, c.fixture);
}

INSTANTIATE_TEST_SUITE_P(
    ByPresses, PointerJourney,
    ::testing::Values(
        // The phone journey: the notice, the Clock and back, by presses alone.
        JourneyCase{"notice to the clock and back",
                    {Anywhere(), Choose("Applications", 'a'), Choose("Clock", 'c'), Wait(400), Choose(kHint, '\x01'),
                     Choose(kHint, 'b')},
                    "desktop"},
        JourneyCase{"clock stopped",
                    {Anywhere(), Choose("Applications", 'a'), Choose("Clock", 'c'), Choose(kHint, '\x01')},
                    "clock-prompt"},
        JourneyCase{"file menu", {Anywhere(), Choose("File", 'f')}, "menu-file"},
        JourneyCase{"options menu", {Anywhere(), Choose("Options", 'i')}, "menu-options"},
        JourneyCase{"help menu", {Anywhere(), Choose("Help", 'p')}, "menu-help"},
        JourneyCase{"main window", {Anywhere(), Choose("Main", 'm')}, "window-main"},
        JourneyCase{"applications window", {Anywhere(), Choose("Applications", 'a')}, "window-applications"},
        JourneyCase{"games window", {Anywhere(), Choose("Games", 'g')}, "window-games"},
        JourneyCase{"about", {Anywhere(), Choose("Help", 'p'), Choose("About", 'b')}, "info-about"},
        // The menu's own Help: the menu bar's is no longer offered.
        JourneyCase{"help welcome", {Anywhere(), Choose("Help", 'p'), Choose("Help", 'l')}, "info-help-welcome"},
        JourneyCase{"using help", {Anywhere(), Choose("Help", 'p'), Choose("Using Help", 'u')}, "info-using-help"},
        JourneyCase{"setup", {Anywhere(), Choose("Main", 'm'), Choose("Setup", 's')}, "info-setup"},
        JourneyCase{"display", {Anywhere(), Choose("Main", 'm'), Choose("Display", 'd')}, "info-display"},
        JourneyCase{"files", {Anywhere(), Choose("Main", 'm'), Choose("Files", 'l')}, "info-files"},
        JourneyCase{"back from files",
                    {Anywhere(), Choose("Main", 'm'), Choose("Files", 'l'), Choose("B to go back", 'b')},
                    "desktop"},
        JourneyCase{"config", {Anywhere(), Choose("Options", 'i'), Choose("Config", 'f')}, "config-window"},
        JourneyCase{"sound config",
                    {Anywhere(), Choose("Options", 'i'), Choose("Config", 'f'), Choose("Sound config", 's')},
                    "config-sound"},
        JourneyCase{"video config",
                    {Anywhere(), Choose("Options", 'i'), Choose("Config", 'f'), Choose("Video config", 'v')},
                    "config-video"},
        // A notice's pause ended by a press, as by Shift alone.
        JourneyCase{"sound chosen",
                    {Anywhere(), Choose("Options", 'i'), Choose("Config", 'f'), Choose("Sound config", 's'),
                     Choose("PC sound", 'p'), Anywhere()},
                    "desktop"},
        JourneyCase{"draw", {Anywhere(), Choose("Applications", 'a'), Choose("Draw", 'a')}, "draw-app"},
        JourneyCase{"draw's file menu",
                    {Anywhere(), Choose("Applications", 'a'), Choose("Draw", 'a'), Choose("File", 'f')},
                    "draw-file-menu"},
        JourneyCase{"type's save box",
                    {Anywhere(), Choose("Applications", 'a'), Choose("Type", 't'), Type("hello\r")},
                    "type-save-box"},
        JourneyCase{"solitaire", {Anywhere(), Choose("Games", 'g'), Choose("Solitare", 'o')}, "solitaire-table"},
        JourneyCase{"solitaire menu",
                    {Anywhere(), Choose("Games", 'g'), Choose("Solitare", 'o'), Choose("File", 'l')},
                    "solitaire-menu"},
        JourneyCase{
            "solitaire dealt",
            {Anywhere(), Choose("Games", 'g'), Choose("Solitare", 'o'), Choose("File", 'l'), Choose("Deal", 'd')},
            "solitaire-dealt"},
        JourneyCase{"exit question", {Anywhere(), Choose("File", 'f'), Choose("Exit", 'x')}, "exit-confirm"},
        JourneyCase{
            "exit declined", {Anywhere(), Choose("File", 'f'), Choose("Exit", 'x'), Choose("N", 'n')}, "desktop"},
        // At the dialog's name prompt a press chooses nothing; the name is typed.
        JourneyCase{"find", {Anywhere(), Choose("File", 'f'), Choose("Find", 'f'), Type("\r"), Anywhere()}, "desktop"}),
    [](const auto& param) { return testing::WordsName(param.param.name); });

// A press while the program asks for a name, or on no item at a prompt,
// types nothing: the picture and the buffer stay as they were.
TEST(PointerJourney, APressOnNothingOrAtANamePromptTypesNothing) {
  Journey j;
  j.console.keepKeyHistory();
  ScreenState before, after, asking, stillAsking;
  j.backend.modifier()
      .check([&](const ScreenState& s) { before = s; })
      .pressAt(10, 60)  // the desktop's grey
      .pressAt(2, 6)    // beside File
      .pressAt(19, 11)  // right of the Games icon's shade
      .type("f\r")
      .check([&](const ScreenState& s) { after = s; })
      .type("f\r")
      .check([&](const ScreenState& s) { asking = s; })
      .pressAt(3, 5)  // where Find was
      .pressAt(6, 20)
      .check([&](const ScreenState& s) { stillAsking = s; });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(before, "desktop");
  EXPECT_SCREEN(after, "menu-file");
  EXPECT_TRUE(asking == stillAsking);
  const std::string typed = "f\rf\r";
  ASSERT_EQ(j.console.keyHistory().size(), typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(j.console.keyHistory()[i], Key::Char(static_cast<std::uint8_t>(typed[i])));
  }
}

// The key that ended the notice stands at the prompt; a press replaces it:
// the line is the item's letter alone.
TEST(PointerJourney, APressReplacesWhatWasTypedAtThePrompt) {
  Journey j;
  ScreenState menu;
  j.backend.type("q").choose("Help").check([&](const ScreenState& s) { menu = s; });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(menu, "menu-help");
}

}  // namespace
}  // namespace nuvo

namespace nuvo {
namespace {

// The break report takes the desktop's items away, and its last wait ends
// at a press anywhere, as at any key; presses during its short delay do not
// end it, as keys do not.
TEST(PointerJourney, TheBreakReportOffersNothingAndEndsAtAPress) {
  Journey j;
  std::vector<PointerItem> atPrompt, atReport;
  j.backend.modifier()
      .check([&](const ScreenState&) { atPrompt = j.backend.offered(); })
      .type("\x03")
      .pressAt(2, 2)  // during the delay: dropped
      .check([&](const ScreenState&) { atReport = j.backend.offered(); })
      .advanceMs(300);
  EXPECT_EQ(j.run(), std::nullopt);  // still waiting for a key
  EXPECT_FALSE(atPrompt.empty());
  EXPECT_TRUE(atReport.empty());

  Journey k;
  k.backend.modifier().type("\x03").advanceMs(300).pressAt(20, 40);
  EXPECT_EQ(k.run(), 0);
  EXPECT_EQ(k.screen().mode, DisplayMode::kStartUp);
}

}  // namespace
}  // namespace nuvo
