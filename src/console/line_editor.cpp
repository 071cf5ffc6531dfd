// The line editor of the console: the line typed at the cursor, its keys
// (the table in line_keys.cpp) applied one by one, and the line read as one
// item.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_keys.h"
#include "console/text_console.h"

namespace nuvo {
namespace {

bool IsWordChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A word is a run of letters and digits. The start of the word at or
// before `at`, and the start of the next word after `at` (or the end).
std::size_t WordStartBefore(std::string_view text, std::size_t at) {
  while (at > 0 && !IsWordChar(text[at - 1])) --at;
  while (at > 0 && IsWordChar(text[at - 1])) --at;
  return at;
}

std::size_t NextWordStart(std::string_view text, std::size_t at) {
  while (at < text.size() && IsWordChar(text[at])) ++at;
  while (at < text.size() && !IsWordChar(text[at])) ++at;
  return at;
}

}  // namespace

// Rewrites the line from `from` to its end, blanks the cells of characters
// that went away, and puts the cursor on the editing position. pos[i] is the
// cell of character i; pos[line.size()] the cell after the line (column 81
// there stands for the pending wrap).
void TextConsole::renderLine(const std::string& line, std::vector<Pos>& pos, std::size_t from,
                             std::size_t oldLen, std::size_t edit) {
  const std::size_t end = std::max(line.size(), oldLen);
  Pos start = pos[from];
  if (start.row < 1) start = Pos{1, 1};
  state_.cursorRow = start.row;
  state_.cursorCol = start.col;
  pos.resize(from);
  for (std::size_t j = from; j < end; ++j) {
    writeChar(j < line.size() ? static_cast<std::uint8_t>(line[j]) : ' ');
    pos.push_back(Pos{state_.cursorRow, state_.cursorCol - 1});
  }
  pos.push_back(Pos{state_.cursorRow, state_.cursorCol});
  pos.resize(line.size() + 1);

  Pos& at = pos[edit];
  state_.cursorRow = at.row;
  state_.cursorCol = at.col;
  if (at.col > kColumns) {
    // Never wait in the pending wrap: show what stands at the editing
    // position (a blank past the end) on the next row and wait there.
    writeChar(edit < line.size() ? static_cast<std::uint8_t>(line[edit]) : ' ');
    at = Pos{state_.cursorRow, state_.cursorCol - 1};
    state_.cursorCol = at.col;
  }
}

// The line being edited: its characters, the editing position, the mode, and
// the cell of each character (see renderLine).
struct TextConsole::EditedLine {
  std::string text;
  std::size_t edit = 0;
  bool insert = false;
  std::vector<Pos> pos;
};

// Overwrites the character at the position, or inserts before it; false
// (with the bell) when the line is full.
bool TextConsole::enterChar(EditedLine& line, char ch) {
  const std::size_t oldLen = line.text.size();
  if (line.edit < oldLen && !line.insert) {
    line.text[line.edit] = ch;
  } else if (oldLen >= kMaxLine) {
    backend_.beep();
    return false;
  } else {
    line.text.insert(line.text.begin() + static_cast<std::ptrdiff_t>(line.edit), ch);
  }
  ++line.edit;
  renderLine(line.text, line.pos, line.edit - 1, oldLen, line.edit);
  return true;
}

void TextConsole::eraseChars(EditedLine& line, std::size_t at, std::size_t count, std::size_t newEdit) {
  const std::size_t oldLen = line.text.size();
  line.text.erase(at, count);
  line.edit = newEdit;
  renderLine(line.text, line.pos, at, oldLen, line.edit);
}

void TextConsole::moveEdit(EditedLine& line, std::size_t newEdit) {
  line.edit = newEdit;
  renderLine(line.text, line.pos, line.text.size(), line.text.size(), line.edit);
}

// Applies the edit of one key; false when the key finishes the line.
bool TextConsole::applyKey(EditedLine& line, const Key& key) {
  const std::size_t length = line.text.size();
  const std::size_t edit = line.edit;
  switch (EditFor(key)) {
    case Edit::kEnterChar: enterChar(line, static_cast<char>(key.code)); break;
    case Edit::kFinish: return false;
    case Edit::kBackspace: {
      // At the start of the line it takes the character at the position.
      const std::size_t at = edit > 0 ? edit - 1 : 0;
      if (length > 0) eraseChars(line, at, 1, at);
      break;
    }
    case Edit::kDelete:
      if (edit < length) eraseChars(line, edit, 1, edit);
      break;
    case Edit::kEmpty: eraseChars(line, 0, length, 0); break;
    case Edit::kLeft:
      if (edit > 0) moveEdit(line, edit - 1);
      break;
    case Edit::kRight:
      if (edit < length) {
        moveEdit(line, edit + 1);
      } else {
        enterChar(line, ' ');
      }
      break;
    case Edit::kHome: moveEdit(line, 0); break;
    case Edit::kEnd: moveEdit(line, length); break;
    case Edit::kWordLeft: moveEdit(line, WordStartBefore(line.text, edit)); break;
    case Edit::kWordRight: moveEdit(line, NextWordStart(line.text, edit)); break;
    case Edit::kDeleteToEnd: eraseChars(line, edit, length - edit, edit); break;
    case Edit::kToggleInsert: line.insert = !line.insert; break;
    case Edit::kTab:
      // Blanks up to the next multiple of 8, or until the line is full.
      while (enterChar(line, ' ') && line.edit % 8 != 0) {}
      break;
    case Edit::kIgnore: break;
    case Edit::kBeep: backend_.beep(); break;
    case Edit::kBreak: throw BreakCondition{};
  }
  return true;
}

// Reads keys and applies them until one finishes the line.
std::string TextConsole::editLine() {
  EditedLine line{{}, 0, false, {Pos{state_.cursorRow, state_.cursorCol}}};
  echo_ = &line.pos;
  struct Release {
    std::vector<Pos>*& echo;
    ~Release() { echo = nullptr; }
  } release{echo_};
  renderLine(line.text, line.pos, 0, 0, 0);
  while (applyKey(line, nextEditorKey(line.insert))) {}
  return line.text;
}

std::string TextConsole::ReadLine(std::string_view prompt) {
  for (;;) {
    writeText(prompt);
    writeText("? ");
    const std::string line = editLine();
    lineEnd();
    if (auto item = ParseLine(line)) return *item;
    lineEnd();
    writeText("Redo from start");
    lineEnd();
  }
}

std::optional<std::string> ParseLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return std::string(line.substr(i + 1));
    std::string item(line.substr(i + 1, close - i - 1));
    std::size_t j = close + 1;
    while (j < line.size() && line[j] == ' ') ++j;
    if (j != line.size()) return std::nullopt;
    return item;
  }
  const std::size_t comma = line.find(',', i);
  if (comma != std::string_view::npos) return std::nullopt;
  std::string item(line.substr(i));
  while (!item.empty() && item.back() == ' ') item.pop_back();
  return item;
}

}  // namespace nuvo
