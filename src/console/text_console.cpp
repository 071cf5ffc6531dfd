/*
 * Applies the console's printing, cursor, colour and key rules to a screen model and hands the
 * back end a picture only when something changed. Text passes from Print through writeChar into
 * cells, with lineEnd wrapping and scrolling on the way. Input passes from waitInput through
 * accept into the key buffer, which PollKey and nextEditorKey empty from the front. Each wait
 * first sets what a pointer press means through PressScope. The program is ended by throwing
 * ProgramExit, after the start-up mode is back and shown, or at once on a quit event.
 */
#include "console/text_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/clock_readings.h"

namespace nuvo {
namespace {

// Places of failure shown in the fatal report, one per operation.
constexpr std::uint16_t kAtMoveCursor = 0x0041;
constexpr std::uint16_t kAtSetColour = 0x0053;
constexpr std::uint16_t kAtSetDisplayMode = 0x0067;
constexpr std::uint16_t kAtPause = 0x0072;

constexpr std::string_view kModuleName = "NUVO    ";  // padded to 8 characters
constexpr Backend::Micros kReportDelay{250'000};

// The PC timer: 1193182 Hz divided by 65536, about 18.2 ticks a second.
Backend::Micros PauseLength(int seconds) {
  // 18.2 ticks a second in whole numbers, the fifth rounded to the nearest: 5 seconds give 90 + 1
  // = 91 ticks, about 4.998 seconds, and 1 second gives 18, about 0.989.
  const long long ticks = 18LL * seconds + std::llround(seconds / 5.0);
  return Backend::Micros{ticks * 65536LL * 1'000'000LL / 1'193'182LL};
}

std::string Hex4(std::uint16_t value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value);
  return buf;
}

}  // namespace

TextConsole::TextConsole(Backend& backend) : backend_(backend) {}

// Scopes may nest: each puts back the kind of wait it found, also when the wait is left by an
// exception such as BreakCondition.
class TextConsole::PressScope {
 public:
  PressScope(TextConsole& console, PressWait wait) : console_(console), saved_(console.pressWait_) {
    console_.pressWait_ = wait;
  }
  ~PressScope() { console_.pressWait_ = saved_; }
  PressScope(const PressScope&) = delete;
  PressScope& operator=(const PressScope&) = delete;

 private:
  TextConsole& console_;
  PressWait saved_;
};

// --- cells, line ends, scrolling ------------------------------------------

void TextConsole::putCell(int row, int col, std::uint8_t ch) {
  // Places off the picture are dropped without an error; this also keeps at() inside the array.
  if (row < 1 || row > state_.rows || col < 1 || col > kColumns) return;
  Cell& cell = state_.at(row, col);
  if (state_.mode == DisplayMode::kMode12) {
    cell = Cell{ch, static_cast<std::uint8_t>(state_.colour), 0, false};
  } else {
    // Colours 16 to 31 are the colours 0 to 15 blinking: 20 gives foreground 4 with blink set.
    cell = Cell{ch, static_cast<std::uint8_t>(state_.colour & 15), 0, state_.colour >= 16};
  }
}

void TextConsole::writeChar(std::uint8_t ch) {
  // The wrap waits for the next character, so filling column 80 leaves the cursor at 81 and does
  // not scroll by itself.
  if (state_.cursorCol > kColumns) lineEnd();
  putCell(state_.cursorRow, state_.cursorCol, ch);
  ++state_.cursorCol;
}

void TextConsole::writeText(std::string_view text) {
  for (char ch : text) writeChar(static_cast<std::uint8_t>(ch));
}

// The last row never scrolls and is reached only by MoveCursor. With 25 rows, a line end on row 24
// or 25 scrolls rows 1 to 24 and leaves the cursor at row 24, column 1.
void TextConsole::lineEnd() {
  state_.cursorCol = 1;
  if (state_.cursorRow == state_.rows) state_.cursorRow = state_.rows - 1;
  if (state_.cursorRow == state_.rows - 1) {
    scrollRegion();
  } else {
    ++state_.cursorRow;
  }
}

void TextConsole::scrollRegion() {
  const int bottom = state_.rows - 1;
  const auto row = [this](int r) { return state_.cells.begin() + static_cast<std::ptrdiff_t>(r - 1) * kColumns; };
  // Copying forwards is right for this overlap, since each row moves to a place already read.
  std::copy(row(2), row(bottom + 1), row(1));
  std::fill(row(bottom), row(bottom + 1), Cell{});
  if (echo_ != nullptr) {
    for (Pos& p : *echo_) {
      // A position that scrolls off the top becomes row 0 and stays there, where putCell ignores
      // it.
      if (p.row >= 1 && p.row <= bottom) --p.row;
    }
  }
}

// --- the operations --------------------------------------------------------

void TextConsole::ClearScreen() {
  // Clears the whole array, also the rows the start-up mode does not show, and leaves the colour
  // in effect alone.
  std::fill(state_.cells.begin(), state_.cells.end(), Cell{});
  items_.clear();
  marked_.clear();
  state_.cursorRow = 1;
  state_.cursorCol = 1;
}

void TextConsole::SetDisplayMode(int mode) {
  if (mode != 12) IllegalFunctionCall(kAtSetDisplayMode);
  // Asking for mode 12 again changes nothing: picture, cursor and colour stay.
  if (state_.mode == DisplayMode::kMode12) return;
  if (!backend_.enterMode12()) IllegalFunctionCall(kAtSetDisplayMode);
  state_.mode = DisplayMode::kMode12;
  state_.rows = kMode12Rows;
  ClearScreen();
  state_.colour = kWhite;
}

void TextConsole::MoveCursor(int row, int col) {
  if (row < 1 || row > state_.rows || col < 1 || col > kColumns) IllegalFunctionCall(kAtMoveCursor);
  state_.cursorRow = row;
  state_.cursorCol = col;
}

void TextConsole::SetColour(int colour) {
  // The extra sixteen colours of the start-up mode are the blinking ones, which mode 12 lacks.
  const int highest = state_.mode == DisplayMode::kMode12 ? 15 : 31;
  if (colour < 0 || colour > highest) IllegalFunctionCall(kAtSetColour);
  state_.colour = colour;
}

void TextConsole::Print(std::string_view text, bool withLineEnd) {
  const auto length = static_cast<int>(text.size());
  // A text that does not fit in the rest of the row starts on a new one: at column 71 ten
  // characters stay and eleven move. From column 1 a long text just wraps in writeChar.
  if (length > kColumns + 1 - state_.cursorCol && state_.cursorCol > 1) lineEnd();
  writeText(text);
  if (withLineEnd) lineEnd();
}

void TextConsole::PrintLine(std::string_view text) { Print(text, true); }

void TextConsole::PrintText(std::string_view text) { Print(text, false); }

void TextConsole::EndProgram() {
  backToStartUp();
  present();
  throw ProgramExit{0};
}

void TextConsole::backToStartUp() {
  state_.cursorVisible = false;
  state_.insertMode = false;
  // In the start-up mode already, the picture and colour are kept, so the last output stays
  // readable.
  if (state_.mode == DisplayMode::kStartUp) return;
  state_.mode = DisplayMode::kStartUp;
  state_.rows = kStartUpRows;
  ClearScreen();
  state_.colour = kLightGrey;
}

// --- keys ------------------------------------------------------------------

void TextConsole::offerItems(std::vector<PointerItem> items) { items_ = std::move(items); }

void TextConsole::present() {
  // Compared with what the back end last got, so a list emptied by ClearScreen is also passed on,
  // and before the picture it belongs to.
  const bool itemsChanged = items_ != offered_;
  if (itemsChanged) {
    offered_ = items_;
    backend_.offerItems(offered_);
  }
  if (!itemsChanged && shownOnce_ && shown_ == state_) return;
  shown_ = state_;
  shownOnce_ = true;
  backend_.present(state_);
}

// Takes one event into the console; true when it is a key press of any kind.
bool TextConsole::accept(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::kKey:
      // A key refused for lack of room still counts as a press, so it can end a Pause.
      if (keys_.size() >= kKeyBufferSize) {
        backend_.beep();
      } else {
        pushKey(event.key);
      }
      return true;
    case InputKind::kModifier:
      return true;
    case InputKind::kBreak:
      // Only noted here; nextEditorKey raises it once the buffered keys are used up.
      breakPending_ = true;
      return true;
    case InputKind::kQuit:
      throw ProgramExit{0};
    case InputKind::kPointer:
      return acceptPress(event.row, event.col);
  }
  return false;
}

// A press types the keys of its choice all at once or, when the buffer has
// no room for all of them, none (with the bell, as a key would).
bool TextConsole::acceptPress(int row, int col) {
  const PressOutcome outcome = PressKeys(pressWait_, items_, state_.rows, row, col);
  if (outcome.keys.empty()) return outcome.endsWait;
  // With 4095 keys held, a choice of three keys is refused whole rather than cut short.
  if (keys_.size() + outcome.keys.size() > kKeyBufferSize) {
    backend_.beep();
    return true;
  }
  for (const Key key : outcome.keys) pushKey(key);
  return true;
}

void TextConsole::pushKey(Key key) {
  keys_.push_back(key);
  if (keepHistory_) history_.push_back(key);
}

void TextConsole::pumpInput() {
  // Bounded, so that a flood of input cannot keep the program here.
  for (std::size_t i = 0; i < kKeyBufferSize + 64; ++i) {
    auto event = backend_.waitInput(Backend::Micros{0});
    if (!event) return;
    accept(*event);
  }
}

void TextConsole::flushKeys() {
  // Takes in what has already arrived first, so that those keys are dropped too. A pending break
  // survives.
  pumpInput();
  keys_.clear();
}

// With nothing typed, returns at once while the picture still changes from
// one poll to the next; once it stands still, the loop that polls can draw
// anything new only when a reading of the clock changes, so the poll waits
// for a key until then.
std::string TextConsole::PollKey() {
  const PressScope scope(*this, PressWait::kPoll);
  pumpInput();
  if (keys_.empty()) {
    // Must be read before present(), which makes shown_ equal to state_.
    const bool standsStill = shownOnce_ && shown_ == state_;
    present();
    const Backend::Micros wait = standsStill ? UntilReadingsChange(backend_.wallClock()) : Backend::Micros{0};
    if (auto event = backend_.waitInput(wait)) accept(*event);
  }
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  // An extended key is two characters, a zero and the scan code, so callers can tell it from a
  // plain one by length.
  if (key.extended()) return std::string{'\0', static_cast<char>(key.scan)};
  return std::string(1, static_cast<char>(key.code));
}

void TextConsole::Pause(int seconds) {
  if (seconds < 0) IllegalFunctionCall(kAtPause);
  const PressScope scope(*this, PressWait::kAnyKey);
  pumpInput();  // keys typed before the wait do not end it
  present();
  // Zero seconds means no time limit. In either loop the key that ends the wait stays in the
  // buffer for the next read.
  if (seconds == 0) {
    for (;;) {
      if (auto event = backend_.waitInput(std::nullopt); event && accept(*event)) return;
    }
  }
  const Backend::Micros deadline = backend_.monotonic() + PauseLength(seconds);
  for (;;) {
    const Backend::Micros now = backend_.monotonic();
    if (now >= deadline) return;
    if (auto event = backend_.waitInput(deadline - now); event && accept(*event)) return;
  }
}

// The wait for the line editor's next key, with the cursor shown in the
// mode of the line (the line itself is edited in line_editor.cpp).
Key TextConsole::nextEditorKey(bool insert) {
  const PressScope scope(*this, PressWait::kLine);
  if (keys_.empty()) pumpInput();
  while (keys_.empty()) {
    // Checked only with the buffer empty, so keys typed ahead of the break are still delivered.
    if (breakPending_) throw BreakCondition{};
    state_.cursorVisible = true;
    state_.insertMode = insert;
    present();
    if (auto event = backend_.waitInput(std::nullopt)) accept(*event);
  }
  state_.cursorVisible = false;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

// --- reports ---------------------------------------------------------------

void TextConsole::BreakReport() {
  // Type-ahead and the break itself are dropped, or they would outlive the report.
  keys_.clear();
  breakPending_ = false;
  state_.cursorVisible = false;
  writeText("*Break*");
  closingLines(0);
}

void TextConsole::FatalReport(const FatalCondition& condition) {
  state_.cursorVisible = false;
  lineEnd();
  writeText(condition.message);
  writeText(" in ");
  writeText("module ");
  writeText(kModuleName);
  writeText(" at address ");
  writeText(Hex4(condition.segment) + ":" + Hex4(condition.offset));
  lineEnd();
  closingLines(255);
}

void TextConsole::closingLines(int status) {
  lineEnd();
  writeText("Hit any key to return to system");
  const PressScope scope(*this, PressWait::kAnyKey);
  present();
  // For the first quarter second presses are taken but do not end the report, so someone still
  // typing does not dismiss it unread. The flush after it drops them, and only a fresh press goes
  // on.
  const Backend::Micros until = backend_.monotonic() + kReportDelay;
  for (Backend::Micros now = backend_.monotonic(); now < until; now = backend_.monotonic()) {
    if (auto event = backend_.waitInput(until - now)) accept(*event);
  }
  flushKeys();
  for (;;) {
    if (auto event = backend_.waitInput(std::nullopt); event && accept(*event)) break;
  }
  flushKeys();
  lineEnd();
  backToStartUp();
  present();
  throw ProgramExit{status};
}

}  // namespace nuvo
