// The web back end against a stand-in page: the page's imports are defined
// here and record what they were given. A press becomes a pointer event on
// its cell (none off the picture); the items offered reach the page as one
// line each, in the form the page parses; text typed becomes keys.
#include "web/web_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/screen_state.h"
#include "web/web_host.h"

namespace {

struct PageRecord {
  std::vector<std::string> items;  // each nuvo_host_items call's text
  std::vector<std::pair<int, std::string>> rows;  // each nuvo_host_text call's row and text
};
PageRecord g_page;

}  // namespace

// The page's side of the imports, as a test needs it.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
int nuvo_host_wait(double /*timeoutMs*/) { return 0; }
void nuvo_host_mode(int /*width*/, int /*height*/) {}
void nuvo_host_draw(int /*layer*/, const std::uint32_t* /*pixels*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
void nuvo_host_blinking(int /*any*/) {}
void nuvo_host_cursor(const std::uint32_t* /*pixels*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
void nuvo_host_text(int row, const char* text, int length) {
  g_page.rows.emplace_back(row, std::string(text, static_cast<std::size_t>(length)));
}
void nuvo_host_items(const char* text, int length) { g_page.items.emplace_back(text, static_cast<std::size_t>(length)); }
void nuvo_host_beep() {}
double nuvo_host_now() { return 0.0; }
void nuvo_host_clock(int* fields) {
  for (int i = 0; i < 7; ++i) fields[i] = 0;
}
}
// NOLINTEND(readability-identifier-naming)

namespace nuvo {
namespace {

const VgaFont kBlankFont{};

class WebBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { g_page = PageRecord{}; }

  // The picture shown: the start-up notice's 25 rows, or mode 12's 30.
  void show(DisplayMode mode) {
    ScreenState state;
    state.mode = mode;
    state.rows = mode == DisplayMode::kStartUp ? kStartUpRows : kMode12Rows;
    backend.present(state);
  }

  WebBackend backend{kBlankFont};
};

TEST_F(WebBackendTest, APressOnTheShownPictureIsAPointerEventOnItsCell) {
  show(DisplayMode::kMode12);
  struct Case {
    int row, col;
    bool taken;
  };
  const Case cases[] = {
      {1, 1, true},   {30, 80, true},  {15, 40, true},  {0, 1, false},
      {1, 0, false},  {31, 1, false},  {1, 81, false},  {-3, -3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(backend.press(c.row, c.col), c.taken);
    const auto event = backend.waitInput(Backend::Micros{0});
    ASSERT_EQ(event.has_value(), c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(event->kind, InputKind::kPointer);
    EXPECT_EQ(event->row, c.row);
    EXPECT_EQ(event->col, c.col);
  }
}

TEST_F(WebBackendTest, APressBeyondTheNoticesRowsOrBeforeAnyPictureIsNotTaken) {
  EXPECT_FALSE(backend.press(1, 1)) << "nothing is shown yet";
  show(DisplayMode::kStartUp);
  EXPECT_TRUE(backend.press(kStartUpRows, 1));
  EXPECT_FALSE(backend.press(kStartUpRows + 1, 1));
}

TEST_F(WebBackendTest, TheItemsReachThePageOneLineEachAndNoneAsEmptyText) {
  backend.offerItems({
      PointerItem{2, 2, 5, 'f', "File"},
      PointerItem{15, 37, 48, 'a', "Applications", 19},
      PointerItem{9, 19, 52, '\x01', "Hold ALT\tpress 1"},
  });
  backend.offerItems({});
  ASSERT_EQ(g_page.items.size(), 2U);
  // row, first column, last column, letter, name (tabs and line breaks in it
  // made blanks), last row.
  EXPECT_EQ(g_page.items[0],
            "2\t2\t5\tf\tFile\t2\n"
            "15\t37\t48\ta\tApplications\t19\n"
            "9\t19\t52\t\x01\tHold ALT press 1\t9\n");
  EXPECT_EQ(g_page.items[1], "");
}

// The rows as a screen reader is given them: drawing glyphs as blanks, a
// card (a block of red full blocks) as the word "card" on its first row;
// only the rows whose text changed are sent again.
TEST_F(WebBackendTest, RowsReadAsTextAndACardAsItsWord) {
  ScreenState state;
  state.mode = DisplayMode::kMode12;
  state.rows = kMode12Rows;
  const auto paint = [&](int row, int col, int width, std::uint8_t ch, std::uint8_t fg) {
    for (int c = col; c < col + width; ++c) state.at(row, c) = Cell{ch, fg, 0, false};
  };
  for (int row = 6; row <= 10; ++row) paint(row, 3, 11, 219, kRed);  // a pile, 11 x 5
  for (int row = 12; row <= 13; ++row) paint(row, 18, 6, 219, kRed);  // the Games icon, 6 x 2
  paint(12, 24, 3, 219, kLightGrey);  // blocks of another colour beside it
  paint(20, 5, 3, 219, kRed);         // too narrow for the word
  paint(2, 2, 4, 'F', kLightGrey);
  backend.present(state);
  std::vector<std::string> text(kMode12Rows + 1);
  for (const auto& [row, t] : g_page.rows) text[static_cast<std::size_t>(row)] = t;
  EXPECT_EQ(g_page.rows.size(), std::size_t{kMode12Rows}) << "a new mode sends every row";
  EXPECT_EQ(text[2], " FFFF");
  EXPECT_EQ(text[6], "  card");
  for (int row = 7; row <= 10; ++row) EXPECT_EQ(text[static_cast<std::size_t>(row)], "") << row;
  EXPECT_EQ(text[12], std::string(17, ' ') + "card");
  EXPECT_EQ(text[13], "");
  EXPECT_EQ(text[20], "") << "narrower than the word";

  g_page.rows.clear();
  backend.present(state);
  EXPECT_TRUE(g_page.rows.empty()) << "nothing changed";
  paint(6, 3, 11, 219, kLightGrey);  // the pile's first row no longer red: its second row is its top
  backend.present(state);
  ASSERT_EQ(g_page.rows.size(), 2U);
  EXPECT_EQ(g_page.rows[0], std::make_pair(6, std::string{}));
  EXPECT_EQ(g_page.rows[1], std::make_pair(7, std::string("  card")));
}

}  // namespace
}  // namespace nuvo
