// The console on a web page: the picture drawn into RGBA pixels as the VGA
// card drew it (only the cells that changed), keys from the page's keyboard
// events, waits that give the browser its turn, the page's clock and sound.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/pointer.h"
#include "vga/vga_font.h"
#include "web/key_translator.h"

namespace nuvo {

class WebBackend final : public Backend {
 public:
  explicit WebBackend(const VgaFont& font);

  // A keyboard event from the page; true when the browser must not act on it.
  bool keyDown(std::string_view code, std::string_view key, KeyModifiers mods, bool repeat);
  bool keyUp(std::string_view code, std::string_view key);
  void keyboardLost() { keys_.reset(); }
  bool inputWaiting() const { return !input_.empty(); }
  // A key of a paste, as the paste rule (console/paste.h) typed it.
  void typePasted(Key key) { input_.push_back(InputEvent::Pressed(key)); }
  // A press of the pointer on the cell at row, col (from 1): false off the
  // picture.
  bool press(int row, int col);

  void offerItems(const std::vector<PointerItem>& items) override;
  void present(const ScreenState& state) override;
  std::optional<InputEvent> waitInput(std::optional<Micros> timeout) override;
  void beep() override;
  bool enterMode12() override { return true; }
  Micros monotonic() const override;
  WallClock wallClock() const override;

 private:
  void take(const TranslatedKey& translated);
  void drawCells(const ScreenState& state, bool all);
  void drawCell(const ScreenState& state, int row, int col);
  void showCursor(const ScreenState& state);
  void sendText(const ScreenState& state, bool all);
  void sendSpan(int layer, const std::vector<std::uint32_t>& from, int width, int x, int y, int w);

  const VgaFont& font_;
  KeyTranslator keys_;
  std::deque<InputEvent> input_;
  bool drawnOnce_ = false;
  bool blinking_ = false;                 // what the page was last told
  ScreenState drawn_;                     // what the screen shows now
  std::vector<std::uint32_t> picture_;    // RGBA, the picture
  std::vector<std::uint32_t> blinkOff_;   // RGBA, blinking cells with their glyphs hidden; clear elsewhere
  std::vector<std::uint32_t> span_;       // the pixels handed to the page
  std::string text_;                      // the items, handed to the page
  std::vector<std::string> rowText_;      // each row's text as the page was last given it
  std::vector<std::uint8_t> cell_;        // one cell in palette indices
  std::vector<std::uint32_t> cursorCell_;  // the cursor's cell, RGBA
  struct CursorShown {
    bool visible = false;
    int row = 0;
    int col = 0;
    bool insert = false;
    int colour = 0;
    Cell cell{};
    friend bool operator==(const CursorShown&, const CursorShown&) = default;
  } cursor_;
};

}  // namespace nuvo
