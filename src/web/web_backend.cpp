#include "web/web_backend.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "vga/vga_picture.h"
#include "web/web_host.h"

namespace nuvo {
namespace {

// Palette index to RGBA as the page's pixels hold it (red in the low byte).
std::uint32_t Rgba(std::uint8_t index) {
  const auto& c = kVgaPalette[index & 0x0F];
  // The top byte is the alpha: palette colours are opaque, black too, while a pixel of 0 is clear.
  return static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
         static_cast<std::uint32_t>(c[2]) << 16 | 0xFF000000U;
}

// a * b as an index, for sizes and offsets in the pixel buffers.
std::size_t Area(int a, int b) { return static_cast<std::size_t>(a) * static_cast<std::size_t>(b); }

// Shade (176..178), box-drawing (179..218) and block (219..223) glyphs draw
// lines and areas, not text: a screen reader is given a blank for them.
bool IsDrawing(std::uint8_t code) { return code >= 176 && code <= 223; }

// Three bytes are enough, as the characters of code page 437 lie below U+10000. U+00E9 becomes C3
// A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0U | (c >> 6));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else {
    out += static_cast<char>(0xE0U | (c >> 12));
    out += static_cast<char>(0x80U | ((c >> 6) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  }
}

}  // namespace

// The font is held by reference, so it must outlive the backend.
WebBackend::WebBackend(const VgaFont& font) : font_(font) {}

bool WebBackend::keyDown(std::string_view code, std::string_view key, KeyModifiers mods, bool repeat) {
  const TranslatedKey translated = keys_.keyDown(code, key, mods, repeat);
  take(translated);
  return translated.handled;
}

bool WebBackend::keyUp(std::string_view code, std::string_view key) {
  const TranslatedKey translated = keys_.keyUp(code, key);
  take(translated);
  return translated.handled;
}

void WebBackend::take(const TranslatedKey& translated) {
  if (translated.beep) beep();
  input_.insert(input_.end(), translated.events.begin(), translated.events.end());
}

bool WebBackend::press(int row, int col) {
  // Nothing can be pressed before the first picture: with 0 rows every position is refused.
  const int rows = drawnOnce_ ? drawn_.rows : 0;
  if (row < 1 || row > rows || col < 1 || col > kColumns) return false;
  input_.push_back(InputEvent::Pointer(row, col));
  return true;
}

void WebBackend::offerItems(const std::vector<PointerItem>& items) {
  text_.clear();
  for (const PointerItem& item : items) {
    for (const int number : {item.row, item.firstCol, item.lastCol}) {
      text_ += std::to_string(number);
      text_ += '\t';
    }
    text_ += item.letter;
    text_ += '\t';
    // A tab or line break inside a name would split the item's fields or the item itself, so it
    // becomes a blank.
    for (const char c : item.name) text_ += c == '\t' || c == '\n' ? ' ' : c;
    text_ += '\t';
    text_ += std::to_string(item.bottomRow());
    text_ += '\n';
  }
  nuvo_host_items(text_.data(), static_cast<int>(text_.size()));
}

std::optional<InputEvent> WebBackend::waitInput(std::optional<Micros> timeout) {
  // A timeout of 0 only polls the queue. Without a timeout the wait has no limit, passed on as -1;
  // 2500 microseconds go out as 2.5 milliseconds.
  if (input_.empty() && (!timeout || timeout->count() > 0)) {
    nuvo_host_wait(timeout ? static_cast<double>(timeout->count()) / 1000.0 : -1.0);
  }
  // Still empty after a timeout, but also when the page ended the wait because it was shown again,
  // so even a call without a timeout can return nothing.
  if (input_.empty()) return std::nullopt;
  const InputEvent event = input_.front();
  input_.pop_front();
  return event;
}

void WebBackend::beep() { nuvo_host_beep(); }

Backend::Micros WebBackend::monotonic() const { return Micros{std::llround(nuvo_host_now() * 1000.0)}; }

WallClock WebBackend::wallClock() const {
  int f[7] = {};
  nuvo_host_clock(f);
  return WallClock{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

// --- the picture --------------------------------------------------------------

void WebBackend::present(const ScreenState& state) {
  const bool newMode = !drawnOnce_ || drawn_.mode != state.mode;
  if (newMode) {
    const int width = PictureWidth(state.mode);
    const int height = state.rows * kCellHeight;
    nuvo_host_mode(width, height);
    picture_.assign(Area(width, height), 0);
    blinkOff_.assign(picture_.size(), 0);
    // Forgetting the cursor makes showCursor send a visible one again, even at an unchanged
    // position, in the new cell size.
    cursor_ = CursorShown{};
  }
  drawCells(state, newMode);
  sendText(state, newMode);
  const auto shown = state.cells.begin() + static_cast<std::ptrdiff_t>(state.rows * kColumns);
  const bool blinking = std::any_of(state.cells.begin(), shown, [](const Cell& c) { return c.blink; });
  // A new mode tells the page again even when the flag is the same.
  if (newMode || blinking != blinking_) nuvo_host_blinking(blinking ? 1 : 0);
  blinking_ = blinking;
  showCursor(state);
  drawn_ = state;
  drawnOnce_ = true;
}

// Draws the cells that differ from what the screen shows, one span of each
// row at a time.
void WebBackend::drawCells(const ScreenState& state, bool all) {
  const int width = PictureWidth(state.mode);
  const int cellWidth = CellWidth(state.mode);
  cell_.resize(Area(cellWidth, kCellHeight));
  for (int row = 1; row <= state.rows; ++row) {
    int first = 0;
    int last = 0;
    bool blinks = false;
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& now = state.at(row, col);
      // With `all` set, the old state is not read: it may be of another mode, with other rows.
      if (!all && now == drawn_.at(row, col)) continue;
      if (first == 0) first = col;
      last = col;
      // A cell that has stopped blinking counts too, or its old pixels would stay in the page's
      // blink layer.
      blinks = blinks || now.blink || (!all && drawn_.at(row, col).blink);
      drawCell(state, row, col);
    }
    if (first == 0) continue;
    const int x = (first - 1) * cellWidth;
    // The span runs from the first changed cell to the last. In mode 12, changes in columns 3 and
    // 7 give x = 16 and w = 40; columns 4 to 6 go along unchanged from the stored layer.
    const int w = (last - first + 1) * cellWidth;
    const int y = (row - 1) * kCellHeight;
    sendSpan(0, picture_, width, x, y, w);
    if (blinks) sendSpan(1, blinkOff_, width, x, y, w);
  }
}

// One cell into the picture, and into the blink's layer: the cell with its
// glyph hidden where it blinks, clear elsewhere.
void WebBackend::drawCell(const ScreenState& state, int row, int col) {
  const int width = PictureWidth(state.mode);
  const int cellWidth = CellWidth(state.mode);
  // Row 2, column 3 in mode 12 starts at 16 * 640 + 16 = 10256.
  const std::size_t origin = Area((row - 1) * kCellHeight, width) + static_cast<std::size_t>((col - 1) * cellWidth);
  for (const bool off : {false, true}) {
    std::vector<std::uint32_t>& target = off ? blinkOff_ : picture_;
    const bool clear = off && !state.at(row, col).blink;
    // The cursor is never drawn into the layers; showCursor hands it over separately, so moving it
    // leaves them untouched.
    if (!clear) DrawCell(state, row, col, font_, CellLook{false, off}, cell_.data(), cellWidth);
    for (int y = 0; y < kCellHeight; ++y) {
      const std::size_t line = origin + Area(y, width);
      for (int x = 0; x < cellWidth; ++x) {
        target[line + static_cast<std::size_t>(x)] = clear ? 0U : Rgba(cell_[Area(y, cellWidth) + static_cast<std::size_t>(x)]);
      }
    }
  }
}

namespace {

constexpr std::uint8_t kFullBlock = 219;
constexpr std::string_view kCardWord = "card";

// A card of the boards (a solitaire pile, the Games window's icon): a block
// of full-block cells in red. It reads as the word "card" on its first
// row, where its top-left cell is (where it is at least as wide as the
// word); its other cells read as blanks.
bool IsCardCell(const ScreenState& state, int row, int col) {
  if (row < 1 || col < 1 || col > kColumns) return false;
  const Cell& cell = state.at(row, col);
  return cell.ch == kFullBlock && cell.fg == kRed;
}

// Row `row` as a screen reader is given it, in UTF-8, without the blanks
// after its last character.
std::string RowText(const ScreenState& state, int row) {
  std::string text;
  std::size_t kept = 0;  // the length up to the last character that is not blank
  int cardLetters = 0;   // letters of "card" still to write
  for (int col = 1; col <= kColumns; ++col) {
    const std::uint8_t code = state.at(row, col).ch;
    char32_t c = IsDrawing(code) || code == 0 || code == 255 ? U' ' : Cp437ToUnicode(code);
    if (IsCardCell(state, row, col)) {
      if (!IsCardCell(state, row, col - 1) && !IsCardCell(state, row - 1, col)) {
        int width = 1;
        while (IsCardCell(state, row, col + width)) ++width;
        cardLetters = width >= static_cast<int>(kCardWord.size()) ? static_cast<int>(kCardWord.size()) : 0;
      }
      if (cardLetters > 0) c = static_cast<char32_t>(kCardWord[kCardWord.size() - static_cast<std::size_t>(cardLetters--)]);
    } else {
      cardLetters = 0;
    }
    AppendUtf8(text, c);
    if (c != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace

// Hands the page the text of every row whose text changed.
void WebBackend::sendText(const ScreenState& state, bool all) {
  if (all) rowText_.assign(static_cast<std::size_t>(state.rows), std::string{});
  for (int row = 1; row <= state.rows; ++row) {
    std::string text = RowText(state, row);
    std::string& sent = rowText_[static_cast<std::size_t>(row - 1)];
    if (!all && text == sent) continue;
    sent = std::move(text);
    nuvo_host_text(row, sent.data(), static_cast<int>(sent.size()));
  }
}

// Hands the page one row of cells, x to x + w, as pixels of its own.
void WebBackend::sendSpan(int layer, const std::vector<std::uint32_t>& from, int width, int x, int y, int w) {
  span_.resize(Area(w, kCellHeight));
  for (int line = 0; line < kCellHeight; ++line) {
    const auto at = from.begin() + static_cast<std::ptrdiff_t>(Area(y + line, width) + static_cast<std::size_t>(x));
    // Lines lie `width` pixels apart in the layer but `w` apart in the span, which the page takes
    // as one unbroken block.
    std::copy(at, at + w, span_.begin() + static_cast<std::ptrdiff_t>(Area(line, w)));
  }
  nuvo_host_draw(layer, span_.data(), x, y, w, kCellHeight);
}

void WebBackend::showCursor(const ScreenState& state) {
  CursorShown now;
  if (state.cursorVisible) {
    // The cell under the cursor is part of the comparison because the cursor's image contains its
    // glyph: a changed character must be sent even if the cursor stands still.
    now = CursorShown{true, state.cursorRow, state.shownCursorCol(), state.insertMode, state.colour,
                      state.at(state.cursorRow, state.shownCursorCol())};
  }
  if (now == cursor_) return;
  cursor_ = now;
  if (!now.visible) {
    nuvo_host_cursor(nullptr, 0, 0, 0, 0);
    return;
  }
  const int cellWidth = CellWidth(state.mode);
  cell_.resize(Area(cellWidth, kCellHeight));
  DrawCell(state, now.row, now.col, font_, CellLook{true, false}, cell_.data(), cellWidth);
  cursorCell_.resize(cell_.size());
  std::transform(cell_.begin(), cell_.end(), cursorCell_.begin(), Rgba);
  nuvo_host_cursor(cursorCell_.data(), (now.col - 1) * cellWidth, (now.row - 1) * kCellHeight, cellWidth, kCellHeight);
}

}  // namespace nuvo
