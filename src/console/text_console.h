// The text console: a grid of cells with a cursor, a colour in effect, two
// display modes, the print rules, the line editor, the key poll and the timed
// wait. Every rule is applied to the model; a Backend only shows the result.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/conditions.h"
#include "console/pointer.h"
#include "console/pointer_press.h"
#include "console/screen_state.h"

namespace nuvo {

class TextConsole {
 public:
  static constexpr std::size_t kMaxLine = 255;           // longest line ReadLine takes
  static constexpr std::size_t kKeyBufferSize = 4096;    // type-ahead held before keys beep

  explicit TextConsole(Backend& backend);

  void ClearScreen();
  void SetDisplayMode(int mode);
  void MoveCursor(int row, int col);
  void SetColour(int colour);
  void PrintLine(std::string_view text);
  void PrintText(std::string_view text);
  std::string ReadLine(std::string_view prompt);
  std::string PollKey();
  void Pause(int seconds);
  [[noreturn]] void EndProgram();

  // The reports with which the console itself ends the program.
  [[noreturn]] void BreakReport();
  [[noreturn]] void FatalReport(const FatalCondition& condition);

  // Printing rules shared with PrintNumber.
  void Print(std::string_view text, bool withLineEnd);

  // The items a press on the picture chooses at the waits that follow, in
  // reading order, until others are offered (none: an empty list) or the
  // screen is cleared. The back end is handed them with the next picture.
  // At a line read a press on an item types Esc, the item's key and Enter;
  // at a key poll its key alone; at a Pause a press anywhere ends the wait
  // and types nothing, as a modifier pressed alone does.
  void offerItems(std::vector<PointerItem> items);
  const std::vector<PointerItem>& offeredItems() const { return items_; }

  // Words the screens have drawn that a press could choose, marked as they
  // draw them; a prompt offers those its rules take. Cleared with the screen.
  void markItem(PointerItem item) { marked_.push_back(std::move(item)); }
  const std::vector<PointerItem>& markedItems() const { return marked_; }
  void clearMarks() { marked_.clear(); }

  // Every key that entered the keyboard buffer from here on, typed or chosen
  // by a press, for comparing whole journeys.
  void keepKeyHistory() { keepHistory_ = true; }
  const std::vector<Key>& keyHistory() const { return history_; }

  WallClock clock() const { return backend_.wallClock(); }
  const ScreenState& state() const { return state_; }
  std::size_t bufferedKeys() const { return keys_.size(); }

  // How many screen activations are running on this console. The screen
  // framework counts them as they begin and end; the console keeps the count
  // so that two programs in one process each have their own.
  int activationDepth() const { return activationDepth_; }
  void beginActivation() { ++activationDepth_; }
  void endActivation() { --activationDepth_; }
  // How deep the chain may grow before the program stops with "Out of stack
  // space": kMaxActivations unless the program on top knows its stack holds
  // fewer (it sets the limit before the first activation).
  static constexpr int kMaxActivations = 4096;
  int activationLimit() const { return activationLimit_; }
  void setActivationLimit(int limit) { activationLimit_ = limit; }

 private:
  struct Pos {
    int row;
    int col;
  };

  void writeChar(std::uint8_t ch);
  void putCell(int row, int col, std::uint8_t ch);
  void lineEnd();
  void scrollRegion();
  void present();
  void writeText(std::string_view text);
  bool accept(const InputEvent& event);
  bool acceptPress(int row, int col);
  void pushKey(Key key);
  // Says what a press means while it lives: the kind of wait running.
  class PressScope;
  void pumpInput();
  Key nextEditorKey(bool insert);
  void flushKeys();
  void backToStartUp();
  [[noreturn]] void closingLines(int status);
  struct EditedLine;
  std::string editLine();
  bool applyKey(EditedLine& line, const Key& key);
  bool enterChar(EditedLine& line, char ch);
  void eraseChars(EditedLine& line, std::size_t at, std::size_t count, std::size_t newEdit);
  void moveEdit(EditedLine& line, std::size_t newEdit);
  void renderLine(const std::string& line, std::vector<Pos>& pos, std::size_t from, std::size_t oldLen,
                  std::size_t edit);

  Backend& backend_;
  ScreenState state_;
  std::deque<Key> keys_;
  bool breakPending_ = false;
  std::vector<PointerItem> items_;      // offered at the waits now
  std::vector<PointerItem> offered_;    // the items the back end was last given
  std::vector<PointerItem> marked_;
  PressWait pressWait_ = PressWait::kNone;
  bool keepHistory_ = false;
  std::vector<Key> history_;
  ScreenState shown_;                   // the picture the back end was last given
  bool shownOnce_ = false;
  std::vector<Pos>* echo_ = nullptr;    // the line editor's cells, moved along by scrolls
  int activationDepth_ = 0;
  int activationLimit_ = kMaxActivations;
};

// The item of an accepted line, or nothing when the line must be typed again.
std::optional<std::string> ParseLine(std::string_view line);

}  // namespace nuvo
