/*
 * Plays a queued script against the program's waits and records what it presents and offers. The
 * script calls only append and return the object for chaining; waitInput consumes the queue from
 * the front and is where time moves forward, which both clocks then report. Checks and presses by
 * name are settled during a wait, against the latest picture and items.
 */
#include "headless/headless_backend.h"

#include <utility>

namespace nuvo {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years run from March here, so a leap day falls last: January and February count with the year
  // before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days; the adjustment makes the division round down for negative
  // years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 and February 11; for April, (153 * 1 + 2) / 5 gives the 31 days before it.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing: the era's last day, 146096, becomes 145999 and so
  // year 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

// The first of several equal names wins. The pointer is good only while the list is unchanged.
const PointerItem* ItemNamed(const std::vector<PointerItem>& items, const std::string& name) {
  for (const PointerItem& item : items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

}  // namespace

HeadlessBackend& HeadlessBackend::type(std::string_view keys) {
  for (char ch : keys) press(Key::Char(static_cast<std::uint8_t>(ch)));
  return *this;
}

HeadlessBackend& HeadlessBackend::press(Key key) {
  script_.push_back(Item{Item::kEvent, InputEvent::Pressed(key), {}, false, {}, {}});
  return *this;
}

// The flag set here lets even a wait of zero length take the key.
HeadlessBackend& HeadlessBackend::typeAhead(std::string_view keys) {
  for (char ch : keys) {
    script_.push_back(
        Item{Item::kEvent, InputEvent::Pressed(Key::Char(static_cast<std::uint8_t>(ch))), {}, true, {}, {}});
  }
  return *this;
}

HeadlessBackend& HeadlessBackend::modifier() {
  script_.push_back(Item{Item::kEvent, InputEvent::Modifier(), {}, false, {}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::pressAt(int row, int col) {
  script_.push_back(Item{Item::kEvent, InputEvent::Pointer(row, col), {}, false, {}, {}});
  return *this;
}

// The cell 0, 0 is a placeholder; waitInput replaces it with the item's own.
HeadlessBackend& HeadlessBackend::choose(std::string_view name) {
  script_.push_back(Item{Item::kEvent, InputEvent::Pointer(0, 0), std::string(name), false, {}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::ctrlBreak() {
  script_.push_back(Item{Item::kEvent, InputEvent::Break(), {}, false, {}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::quit() {
  script_.push_back(Item{Item::kEvent, InputEvent::Quit(), {}, false, {}, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::advance(Micros duration) {
  script_.push_back(Item{Item::kAdvance, {}, {}, false, duration, {}});
  return *this;
}

HeadlessBackend& HeadlessBackend::check(Check check) {
  script_.push_back(Item{Item::kCheck, {}, {}, false, {}, std::move(check)});
  return *this;
}

// Setting the clock also takes monotonic() back to zero, as both share elapsed_.
void HeadlessBackend::setClock(const WallClock& clock) {
  startDay_ = DaysFromCivil(clock.year, static_cast<unsigned>(clock.month), static_cast<unsigned>(clock.day));
  startHundredths_ = ((clock.hour * 60LL + clock.minute) * 60 + clock.second) * 100 + clock.hundredths;
  elapsed_ = Micros{0};
}

WallClock HeadlessBackend::wallClock() const {
  // From 23:59:59.50, one second more makes 8640050 hundredths: one day over and 00:00:00.50.
  const long long total = startHundredths_ + elapsed_.count() / 10'000;
  const long long perDay = 24LL * 3600 * 100;
  WallClock clock;
  CivilFromDays(startDay_ + total / perDay, clock.year, clock.month, clock.day);
  const long long inDay = total % perDay;
  clock.hundredths = static_cast<int>(inDay % 100);
  clock.second = static_cast<int>(inDay / 100 % 60);
  clock.minute = static_cast<int>(inDay / 6000 % 60);
  clock.hour = static_cast<int>(inDay / 360000);
  return clock;
}

void HeadlessBackend::present(const ScreenState& state) {
  shown_ = state;
  ++presents_;
  // Both lists grow together, so one index fits a picture and its items.
  if (keepFrames_) {
    frames_.push_back(state);
    frameItems_.push_back(offered_);
  }
}

void HeadlessBackend::offerItems(const std::vector<PointerItem>& items) {
  offered_ = items;
  ++offers_;
}

std::optional<InputEvent> HeadlessBackend::waitInput(std::optional<Micros> timeout) {
  Micros left = timeout.value_or(Micros::max());
  if (!script_.empty()) idle_ = Micros{0};
  while (!script_.empty()) {
    Item& item = script_.front();
    switch (item.kind) {
      case Item::kCheck: {
        // Checks look at the picture of a real wait, after it was presented.
        if (left == Micros{0}) return std::nullopt;
        // Moved out first, since the pop destroys the item; the same wait then goes on with the
        // next one.
        Check check = std::move(item.check);
        script_.pop_front();
        check(shown_);
        break;
      }
      case Item::kEvent: {
        // A key is pressed during a wait; only type-ahead is there at once.
        if (left == Micros{0} && !item.ahead) return std::nullopt;
        InputEvent event = item.event;
        if (!item.itemName.empty()) {
          const std::string name = item.itemName;
          const auto* found = ItemNamed(offered_, name);
          if (found == nullptr) throw NoSuchItem(name);
          event = InputEvent::Pointer(found->row, found->firstCol);
        }
        script_.pop_front();
        return event;
      }
      case Item::kAdvance:
        // An advance may span waits: 500 ms against waits of 200 ms leaves 300, then 100, and the
        // third wait has 100 ms to spare.
        if (item.duration > left) {
          item.duration -= left;
          elapsed_ += left;
          return std::nullopt;
        }
        elapsed_ += item.duration;
        left -= item.duration;
        script_.pop_front();
        break;
    }
  }
  // With nothing left to say, a program that only polls would run forever.
  if (!timeout || idle_ > kIdleLimit) throw ScriptExhausted{};
  elapsed_ += left;
  idle_ += left;
  return std::nullopt;
}

}  // namespace nuvo
