// Nuvo on a web page: the top-level sequence on the web back end. The page
// (web/page.js) calls nuvo_run once for every run and hands every keyboard
// event to nuvo_key while the program waits.
#include <algorithm>
#include <memory>
#include <string_view>

#include "console/reports.h"
#include "vga/vga_font.h"
#include "web/web_backend.h"
#include "desktop/desktop.h"

namespace {

nuvo::WebBackend* g_running = nullptr;

// The page writes a key's KeyboardEvent.code and .key here, each ended by a NUL.
char g_keyText[256];

}  // namespace

// The page calls these by their C names.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

char* nuvo_key_buffer() { return g_keyText; }

// flags: 1 Shift, 2 Ctrl, 4 Alt, 8 AltGr, 16 a repeat. Returns 1 when the
// browser must not act on the key, plus 2 when the program has input waiting.
int nuvo_key(int down, int flags) {
  if (g_running == nullptr) return 0;
  g_keyText[sizeof g_keyText - 1] = '\0';
  const std::string_view code{g_keyText};
  const std::string_view key{g_keyText + std::min(code.size() + 1, sizeof g_keyText - 1)};
  const nuvo::KeyModifiers mods{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
  const bool handled = down != 0 ? g_running->keyDown(code, key, mods, (flags & 16) != 0) : g_running->keyUp(code, key);
  return (handled ? 1 : 0) | (g_running->inputWaiting() ? 2 : 0);
}

// A character typed as text (UTF-32); 1 when it became a key.
int nuvo_type(int character) {
  if (g_running == nullptr) return 0;
  return g_running->type(static_cast<char32_t>(character)) ? 1 : 0;
}

// A press of the pointer (a tap, a click, a screen reader's item button) on
// the cell at `row`, `col` (from 1); 1 when it became input.
int nuvo_pointer(int row, int col) {
  if (g_running == nullptr) return 0;
  return g_running->press(row, col) ? 1 : 0;
}

void nuvo_keyboard_lost() {
  if (g_running != nullptr) g_running->keyboardLost();
}

// One whole run of the program; its exit status.
int nuvo_run() {
  auto backend = std::make_unique<nuvo::WebBackend>(nuvo::kVgaFont);
  g_running = backend.get();
  nuvo::TextConsole console(*backend);
  const int status = nuvo::RunWithReports(console, [&] { nuvo::TopLevelSequence(console); });
  g_running = nullptr;
  return status;
}
}
// NOLINTEND(readability-identifier-naming)
