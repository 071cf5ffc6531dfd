/*
 * Records a scripted run of the program on the headless back end as a list of named pictures.
 * Keys, clock advances and checks are all queued first; the console runs only at the end, and the
 * checks then copy the screen into the list as the script reaches them. The names and their order
 * must stay in step with the budget table, where some names repeat.
 */
#include "support/output_tour.h"

#include <string_view>

#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"
#include "headless/headless_backend.h"

namespace nuvo::tour {

Frames RecordTour() {
  Frames frames;
  HeadlessBackend backend;
  backend.setClock(WallClock{2024, 5, 9, 13, 45, 7, 0});
  auto shot = [&](const std::string& name) {
    // The name is captured by copy because the check runs long after this call has returned; the
    // list by reference, as it outlives the back end.
    backend.check([&frames, name](const ScreenState& s) { frames.emplace_back(name, s); });
  };
  auto step = [&](const std::string& name, std::string_view keys) {
    backend.type(keys);
    shot(name);
  };
  shot("start -> splash");
  step("splash -> desktop", "a");
  step("desktop -> Applications", "\r");
  step("Applications -> Clock", "c\r");
  backend.advanceMs(1000);
  shot("Clock, its first second");
  backend.advanceMs(1000);
  shot("Clock, a later second");
  backend.press(Key::Char(1));
  shot("Clock -> prompt (Ctrl+A)");
  step("Clock -> desktop", "b\r");
  step("desktop -> File menu", "f\r");
  step("File menu -> Find", "f\r");
  step("Find -> outcome", "notes.txt\r");
  // No key is typed here: the time passing alone brings the desktop back.
  backend.advanceMs(2100);
  shot("outcome -> desktop");
  step("key echo at the prompt", "x");
  // Takes the x back, so that the next command starts on an empty prompt.
  backend.press(Key::Char(8));
  shot("Backspace at the prompt");
  step("desktop -> Games", "g\r");
  step("Games -> Solitaire", "o\r");
  step("Solitaire -> its menu", "l\r");
  step("menu -> Solitaire dealt", "d\r");
  step("dealt -> menu", "l\r");
  step("menu -> desktop", "e\r");
  step("desktop -> Help menu", "p\r");
  step("Help menu -> About", "b\r");
  step("About -> desktop", "b\r");
  // Type's free line, rejected again and again: each "Redo from start"
  // stands three rows lower, until the prompt is on the last row and every
  // further one scrolls the screen.
  step("desktop -> Applications", "a\r");
  step("Applications -> Type", "t\r");
  step("Type: Redo from start", "a,b\r");
  // With the step before, eight rejections in all; only the picture after the last is kept.
  for (int i = 0; i < 7; ++i) backend.type("a,b\r");
  shot("Type: down to the last row");
  // Return is left to the next step, so that echo and scrolling are recorded apart.
  step("a line typed at the last row", "c,d");
  step("Redo from start as it scrolls", "\r");
  step("Redo from start, scrolled again", "e,f\r");
  step("Type -> save box", "ok\r");
  step("save box -> desktop", "n\r");
  // A menu opened over the text of an application.
  step("desktop -> Applications", "a\r");
  step("Applications -> Draw", "a\r");
  step("Draw -> its File menu", "f\r");
  step("File menu -> Draw", "q\r");
  step("Draw -> desktop", "b\r");
  step("desktop -> File menu", "f\r");
  step("File menu -> exit confirmation", "x\r");
  // Confirms the exit; without it the program would still wait for a key when the script runs out.
  backend.type("y\r");
  TextConsole console(backend);
  RunWithReports(console, [&] { TopLevelSequence(console); });
  return frames;
}

}  // namespace nuvo::tour
