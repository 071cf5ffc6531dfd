// Shared by the fuzz targets that run the console: a back end that checks
// every picture it is handed, and a script of keys and time decoded from the
// fuzz input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "headless/headless_backend.h"
#include "console/screen_state.h"

namespace nuvo::fuzz {

inline void Require(bool ok) {
  if (!ok) std::abort();
}

// Everything a picture must satisfy, whatever the program did before.
inline void CheckPicture(const ScreenState& s) {
  const bool mode12 = s.mode == DisplayMode::kMode12;
  Require(s.mode == DisplayMode::kStartUp || mode12);
  Require(s.rows == (mode12 ? kMode12Rows : kStartUpRows));
  Require(s.cursorRow >= 1 && s.cursorRow <= s.rows);
  Require(s.cursorCol >= 1 && s.cursorCol <= kColumns + 1);
  Require(s.colour >= 0 && s.colour <= (mode12 ? 15 : 31));
  // The line editor shows its cursor only where a character can stand.
  if (s.cursorVisible) Require(s.cursorCol <= kColumns);
  for (int row = 1; row <= s.rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& c = s.at(row, col);
      Require(c.fg <= 15);
      Require(c.bg <= 7);
      if (mode12) Require(c.bg == 0 && !c.blink);
    }
  }
}

// The headless back end, with every picture checked as it is presented.
class CheckingBackend final : public Backend {
 public:
  HeadlessBackend script;

  void present(const ScreenState& state) override {
    CheckPicture(state);
    ++presents;
    script.present(state);
  }
  std::optional<InputEvent> waitInput(std::optional<Micros> timeout) override {
    if (timeout) Require(timeout->count() >= 0);
    return script.waitInput(timeout);
  }
  void beep() override { script.beep(); }
  bool enterMode12() override { return mode12Works && script.enterMode12(); }
  Micros monotonic() const override { return script.monotonic(); }
  WallClock wallClock() const override { return script.wallClock(); }

  bool mode12Works = true;
  long presents = 0;
};

// Keys weighted towards what moves the program: the command letters, Enter,
// the editing keys; and now and then anything at all.
inline void ScriptOneThing(FuzzedDataProvider& in, HeadlessBackend& b) {
  static constexpr char kCommands[] = "bcdefghilmnoqrstuvwxyBCDEFGHILMNOQRSTUVWXY";
  static constexpr std::uint8_t kEditScans[] = {
      scan::kHome,     scan::kUp,      scan::kLeft,    scan::kRight,    scan::kEnd,
      scan::kDown,     scan::kInsert,  scan::kDelete,  scan::kCtrlLeft, scan::kCtrlRight,
      scan::kCtrlEnd,  scan::kCtrlHome, scan::kF1,     scan::kF10,      scan::kF11};
  switch (in.ConsumeIntegralInRange<int>(0, 11)) {
    case 0:
    case 1: {  // a command line
      const char letter = kCommands[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kCommands - 2)];
      b.type(std::string(1, letter) + "\r");
      break;
    }
    case 2:
      b.type(std::string(1, kCommands[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kCommands - 2)]));
      break;
    case 3:
      b.type("\r");
      break;
    case 4:  // any ordinary key: control codes, Ctrl+C, code page 437 letters
      b.press(Key::Char(in.ConsumeIntegralInRange<std::uint8_t>(1, 255)));
      break;
    case 5:
      b.extended(in.ConsumeBool() ? kEditScans[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kEditScans - 1)]
                                  : in.ConsumeIntegralInRange<std::uint8_t>(1, 255));
      break;
    case 6: {  // a paste: typed as fast as the terminal delivers it
      const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(1, 700);
      const char fill = static_cast<char>(in.ConsumeIntegralInRange<int>(32, 126));
      std::string text(length, fill);
      if (in.ConsumeBool()) text += "\r";
      if (in.ConsumeBool()) {
        b.typeAhead(text);
      } else {
        b.type(text);
      }
      break;
    }
    case 7: {  // type-ahead of arbitrary bytes
      std::string text = in.ConsumeRandomLengthString(64);
      for (char& ch : text) {
        if (ch == 0) ch = ' ';
      }
      b.typeAhead(text);
      break;
    }
    case 8:
      b.modifier();
      break;
    case 9:
      if (in.ConsumeIntegralInRange<int>(0, 3) == 0) b.ctrlBreak();
      break;
    case 10:  // time passes: inside a pause, past it, or a while in the clock
      b.advanceMs(in.ConsumeIntegralInRange<long>(0, 3000));
      break;
    case 11:
      b.type("\x01");  // leaves the clock
      break;
  }
}

}  // namespace nuvo::fuzz
