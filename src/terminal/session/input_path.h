// The steps the terminal back end takes while it waits for input, apart from
// the terminal itself: what the pending signals ask for, what the decoder's
// results become, and what every way out writes. The back end runs them with
// its own terminal; the input path's fuzz target runs them with a model of one.
#pragma once

#include <optional>
#include <string>

#include "console/key.h"
#include "terminal/input/input_gate.h"
#include "terminal/input/key_decoder.h"
#include "terminal/session/signals.h"
#include "terminal/session/terminal_modes.h"
#include "terminal/session/terminfo.h"

namespace nuvo {

// Written on every way out (and by the handlers of the signals that end or
// stop the program): colours off, the modes the plan changed put back, the
// screen cleared, the cursor's shape put back where it was changed, and the
// cursor shown last.
std::string RestoreSequence(const ModePlan& modes, const TerminalCapabilities& caps, bool shapeChanged);

// The pending signal bits: after a stop the terminal is taken over again
// (reenter), after a stop or a resize the picture is redrawn whole (redraw);
// an interrupt is Ctrl+Break, or quits while the size notice shows.
template <class Reenter, class Redraw, class NoticeShown>
std::optional<InputEvent> TakeSignalBits(unsigned pending, Reenter reenter, Redraw redraw, NoticeShown noticeShown) {
  if ((pending & terminal_signals::kContinued) != 0) reenter();
  if ((pending & (terminal_signals::kResize | terminal_signals::kContinued)) != 0) redraw();
  if ((pending & terminal_signals::kInterrupt) != 0) return InputGate::Interrupt(noticeShown());
  return std::nullopt;
}

// A press of the pointer on the terminal's cell (from 1) as a press on the
// picture's cell, the picture's top left corner `top` rows and `left`
// columns into the window; nothing when it is off the picture's
// `pictureRows` rows and kColumns columns. Any other event as it is.
std::optional<InputEvent> PointerOnPicture(const InputEvent& e, int top, int left, int pictureRows);

// Everything the decoder has settled by `now`: beeps and replies go to their
// handlers, events through `onPicture` (which may drop one) and the gate.
// Returns an event that quits at once.
template <class OnBeep, class OnReply, class NoticeShown, class OnPicture>
std::optional<InputEvent> TakeDecodedInputs(KeyDecoder& decoder, InputGate& gate, KeyDecoder::Micros now, OnBeep onBeep,
                                            OnReply onReply, NoticeShown noticeShown, OnPicture onPicture) {
  decoder.advance(now);
  while (auto d = decoder.next()) {
    if (d->type == DecodedInput::Type::kBeep) {
      onBeep();
    } else if (d->type == DecodedInput::Type::kReply) {
      onReply(d->reply);
    } else if (const std::optional<InputEvent> e = onPicture(d->event)) {
      if (auto quit = gate.offer(*e, noticeShown())) return quit;
    }
  }
  return std::nullopt;
}

// The same where events go through as they are.
template <class OnBeep, class OnReply, class NoticeShown>
std::optional<InputEvent> TakeDecodedInputs(KeyDecoder& decoder, InputGate& gate, KeyDecoder::Micros now, OnBeep onBeep,
                                            OnReply onReply, NoticeShown noticeShown) {
  return TakeDecodedInputs(decoder, gate, now, onBeep, onReply, noticeShown,
                           [](const InputEvent& e) { return std::optional<InputEvent>(e); });
}

}  // namespace nuvo
