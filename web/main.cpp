// Nuvo on a web page: the top-level sequence on the web back end. The page
// (web/page.js) calls nuvo_run once for every run and hands every keyboard
// event to nuvo_key while the program waits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/paste.h"
#include "console/reports.h"
#include "vga/vga_font.h"
#include "web/web_backend.h"
#include "desktop/desktop.h"

namespace {

nuvo::WebBackend* g_running = nullptr;

// The page writes a key's KeyboardEvent.code and .key here, each ended by a NUL.
char g_keyText[256];

// The paste the page is converting, character by character.
nuvo::PasteTyping g_paste;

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

// A paste, converted by the rule every back end uses before the page
// queues its keys: nuvo_paste_begin with the room left (how many keys may
// still wait), then each character (UTF-32) in turn, which gives the key it
// types (its code, plus 256 for a code typed as a character whatever key
// shares it) or -1 for none; nuvo_paste_cut then says how many characters
// came after the room was full.
void nuvo_paste_begin(int room) { g_paste = nuvo::PasteTyping(static_cast<std::size_t>(std::max(room, 0))); }

int nuvo_paste_character(int character) {
  const std::optional<nuvo::Key> key = g_paste.add(static_cast<char32_t>(character));
  if (!key) return -1;
  return key->code | (key->altCode ? 256 : 0);
}

int nuvo_paste_cut() { return static_cast<int>(g_paste.cut()); }

// Types one key of a paste (as nuvo_paste_character gave it); 1 when it
// became input.
int nuvo_type_pasted(int key) {
  if (g_running == nullptr || key <= 0 || (key & 255) == 0) return 0;
  const auto code = static_cast<std::uint8_t>(key & 255);
  g_running->typePasted((key & 256) != 0 ? nuvo::Key::AltCode(code) : nuvo::Key::Char(code));
  return 1;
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
