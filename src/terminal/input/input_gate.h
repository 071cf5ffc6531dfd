// Between the key decoder and the program: while the size notice hides the
// picture, keys are held back (at most kTypeAheadLimit of them) and only the
// ones that quit get through; once the picture is back, the held keys are
// handed on oldest first. Pure: the back end says whether the notice shows.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "console/key.h"

namespace nuvo {

class InputGate {
 public:
  static constexpr std::size_t kTypeAheadLimit = 256;

  // A decoded event. Returns Quit when it ends the program at once: Ctrl+C or
  // Ctrl+Break while the notice shows. Anything else is queued; while the
  // notice shows only keys are kept (a modifier alone is nothing to type
  // ahead) and none beyond the limit.
  std::optional<InputEvent> offer(const InputEvent& e, bool noticeShown);

  // The interrupt signal (Ctrl+Break where the terminal sends it as one).
  static InputEvent Interrupt(bool noticeShown) { return noticeShown ? InputEvent::Quit() : InputEvent::Break(); }

  // The oldest queued event, unless the notice hides the picture.
  std::optional<InputEvent> release(bool noticeShown);

  std::size_t held() const { return queue_.size(); }

 private:
  std::deque<InputEvent> queue_;
};

}  // namespace nuvo
