// A back end without a terminal: keys come from a script, the clock is set
// by hand and moves only when the script lets time pass or a wait runs out.
// Tests drive whole journeys with it; the bench and the picture tool too.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace nuvo {

// Thrown when the program waits without limit and the script has nothing left.
struct ScriptExhausted {};

// Thrown when the script chooses an item by a name the picture does not offer.
struct NoSuchItem : std::runtime_error {
  explicit NoSuchItem(const std::string& name) : std::runtime_error("no item \"" + name + "\" is offered") {}
};

class HeadlessBackend final : public Backend {
 public:
  using Check = std::function<void(const ScreenState&)>;

  // --- the script, in order -------------------------------------------
  // Keys pressed while the program waits (one per wait).
  HeadlessBackend& type(std::string_view keys);
  HeadlessBackend& press(Key key);
  HeadlessBackend& extended(std::uint8_t scanCode) { return press(Key::Extended(scanCode)); }
  // Keys already typed: they are in the terminal's input before the next wait starts.
  HeadlessBackend& typeAhead(std::string_view keys);
  HeadlessBackend& modifier();
  // A press of the pointer on a cell of the picture (a tap or a click).
  HeadlessBackend& pressAt(int row, int col);
  // A press on the first cell of the offered item named `name`, looked up
  // when the press comes (NoSuchItem when none is offered then).
  HeadlessBackend& choose(std::string_view name);
  HeadlessBackend& ctrlBreak();
  // The wish to leave at once (a terminal's Ctrl+C while its notice hides the picture).
  HeadlessBackend& quit();
  // Time passes with no key.
  HeadlessBackend& advance(Micros duration);
  HeadlessBackend& advanceMs(long long ms) { return advance(Micros{ms * 1000}); }
  // Runs at the next wait, with the picture presented last.
  HeadlessBackend& check(Check check);

  // --- the clock -------------------------------------------------------
  void setClock(const WallClock& clock);
  bool scriptDone() const { return script_.empty(); }

  // --- what the program did -------------------------------------------
  const ScreenState& shown() const { return shown_; }
  // Every picture presented, when asked to keep them.
  void keepFrames() { keepFrames_ = true; }
  const std::vector<ScreenState>& frames() const { return frames_; }
  // The items offered last, how often they changed, and, with the frames
  // kept, the items in effect at each picture.
  const std::vector<PointerItem>& offered() const { return offered_; }
  int offers() const { return offers_; }
  const std::vector<std::vector<PointerItem>>& frameItems() const { return frameItems_; }
  int presents() const { return presents_; }
  int beeps() const { return beeps_; }
  void refuseMode12() { mode12Works_ = false; }

  // --- Backend ---------------------------------------------------------
  void present(const ScreenState& state) override;
  void offerItems(const std::vector<PointerItem>& items) override;
  std::optional<InputEvent> waitInput(std::optional<Micros> timeout) override;
  void beep() override { ++beeps_; }
  bool enterMode12() override { return mode12Works_; }
  Micros monotonic() const override { return elapsed_; }
  WallClock wallClock() const override;

 private:
  struct Item {
    enum Kind { kEvent, kAdvance, kCheck } kind;
    InputEvent event{};
    std::string itemName;  // a pointer press on the item of this name
    bool ahead = false;
    Micros duration{0};
    Check check;
  };

  std::deque<Item> script_;
  ScreenState shown_;
  bool keepFrames_ = false;
  std::vector<ScreenState> frames_;
  std::vector<PointerItem> offered_;
  int offers_ = 0;
  std::vector<std::vector<PointerItem>> frameItems_;
  int presents_ = 0;
  int beeps_ = 0;
  bool mode12Works_ = true;
  static constexpr Micros kIdleLimit{10LL * 60 * 1'000'000};
  Micros elapsed_{0};
  Micros idle_{0};                 // time passed since the script ran out
  long long startDay_ = 0;         // days since 1970-01-01 of the set date
  long long startHundredths_ = 0;  // time of day when the clock was set
};

}  // namespace nuvo
