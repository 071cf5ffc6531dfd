// The narrow interface between the console model and a terminal. The model
// decides every cell; a back end only shows the picture, delivers keys,
// sounds the bell and tells the time.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "console/key.h"
#include "console/pointer.h"
#include "console/screen_state.h"

namespace nuvo {

// Local time of day with hundredths, and the date.
struct WallClock {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  int microseconds = 0;  // into the hundredth, where the clock tells them
};

class Backend {
 public:
  using Micros = std::chrono::microseconds;

  virtual ~Backend() = default;

  // Shows the picture. Called when the program is about to wait; the back
  // end sends only what changed since the last picture.
  virtual void present(const ScreenState& state) = 0;

  // The items a tap or a click can choose on the picture about to be
  // presented, in reading order. Called before present whenever they change;
  // a back end that offers no pointer ignores them.
  virtual void offerItems(const std::vector<PointerItem>& items) { static_cast<void>(items); }

  // Waits for the next input event: at most `timeout` (zero: only what is
  // already there), or without limit when `timeout` is empty.
  virtual std::optional<InputEvent> waitInput(std::optional<Micros> timeout) = 0;

  virtual void beep() = 0;

  // Switches the terminal to the 80 x 30 mode; false when it cannot.
  virtual bool enterMode12() = 0;

  // A steady clock for timed waits.
  virtual Micros monotonic() const = 0;

  // The local time of day and date.
  virtual WallClock wallClock() const = 0;
};

}  // namespace nuvo
