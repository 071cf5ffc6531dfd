// The text console: a grid of cells with a cursor, a colour in effect, two
// display modes, the print rules, the line editor, the key poll and the timed
// wait. Every rule is applied to the model; a Backend only shows the result.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/conditions.h"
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

  WallClock clock() const { return backend_.wallClock(); }
  const ScreenState& state() const { return state_; }
  std::size_t bufferedKeys() const { return keys_.size(); }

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
  ScreenState shown_;                   // the picture the back end was last given
  bool shownOnce_ = false;
  std::vector<Pos>* echo_ = nullptr;    // the line editor's cells, moved along by scrolls
};

// The item of an accepted line, or nothing when the line must be typed again.
std::optional<std::string> ParseLine(std::string_view line);

}  // namespace nuvo
