#include "web/web_backend.h"

#include <algorithm>
#include <cmath>

#include "vga/vga_picture.h"
#include "web/web_host.h"

namespace nuvo {
namespace {

// Palette index to RGBA as the page's pixels hold it (red in the low byte).
std::uint32_t Rgba(std::uint8_t index) {
  const auto& c = kVgaPalette[index & 0x0F];
  return static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
         static_cast<std::uint32_t>(c[2]) << 16 | 0xFF000000U;
}

}  // namespace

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

std::optional<InputEvent> WebBackend::waitInput(std::optional<Micros> timeout) {
  if (input_.empty() && (!timeout || timeout->count() > 0)) {
    nuvo_host_wait(timeout ? static_cast<double>(timeout->count()) / 1000.0 : -1.0);
  }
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
    picture_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    blinkOff_.assign(picture_.size(), 0);
    cursor_ = CursorShown{};
  }
  drawCells(state, newMode);
  showCursor(state);
  drawn_ = state;
  drawnOnce_ = true;
}

// Draws the cells that differ from what the screen shows, one span of each
// row at a time.
void WebBackend::drawCells(const ScreenState& state, bool all) {
  const int width = PictureWidth(state.mode);
  const int cellWidth = CellWidth(state.mode);
  cell_.resize(static_cast<std::size_t>(cellWidth * kCellHeight));
  for (int row = 1; row <= state.rows; ++row) {
    int first = 0;
    int last = 0;
    bool blinks = false;
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& now = state.at(row, col);
      if (!all && now == drawn_.at(row, col)) continue;
      if (first == 0) first = col;
      last = col;
      blinks = blinks || now.blink || (!all && drawn_.at(row, col).blink);
      const std::size_t origin = static_cast<std::size_t>((row - 1) * kCellHeight) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>((col - 1) * cellWidth);
      for (const bool off : {false, true}) {
        if (off && !now.blink) {
          for (int y = 0; y < kCellHeight; ++y) {
            std::fill_n(&blinkOff_[origin + static_cast<std::size_t>(y * width)], cellWidth, 0U);
          }
          continue;
        }
        DrawCell(state, row, col, font_, CellLook{false, off}, cell_.data(), cellWidth);
        std::vector<std::uint32_t>& target = off ? blinkOff_ : picture_;
        for (int y = 0; y < kCellHeight; ++y) {
          for (int x = 0; x < cellWidth; ++x) {
            target[origin + static_cast<std::size_t>(y * width + x)] = Rgba(cell_[static_cast<std::size_t>(y * cellWidth + x)]);
          }
        }
      }
    }
    if (first == 0) continue;
    const int x = (first - 1) * cellWidth;
    const int w = (last - first + 1) * cellWidth;
    const int y = (row - 1) * kCellHeight;
    sendSpan(0, picture_, width, x, y, w);
    if (blinks) sendSpan(1, blinkOff_, width, x, y, w);
  }
}

// Hands the page one row of cells, x to x + w, as pixels of its own.
void WebBackend::sendSpan(int layer, const std::vector<std::uint32_t>& from, int width, int x, int y, int w) {
  span_.resize(static_cast<std::size_t>(w * kCellHeight));
  for (int line = 0; line < kCellHeight; ++line) {
    const auto at = from.begin() + static_cast<std::ptrdiff_t>((y + line) * width + x);
    std::copy(at, at + w, span_.begin() + static_cast<std::ptrdiff_t>(line * w));
  }
  nuvo_host_draw(layer, span_.data(), x, y, w, kCellHeight);
}

void WebBackend::showCursor(const ScreenState& state) {
  CursorShown now;
  if (state.cursorVisible) {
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
  cell_.resize(static_cast<std::size_t>(cellWidth * kCellHeight));
  DrawCell(state, now.row, now.col, font_, CellLook{true, false}, cell_.data(), cellWidth);
  cursorCell_.resize(cell_.size());
  std::transform(cell_.begin(), cell_.end(), cursorCell_.begin(), Rgba);
  nuvo_host_cursor(cursorCell_.data(), (now.col - 1) * cellWidth, (now.row - 1) * kCellHeight, cellWidth, kCellHeight);
}

}  // namespace nuvo
