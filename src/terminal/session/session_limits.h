// The host's limits on one run: an idle time (no key for so long) and a
// lifetime (so long in all), each counted on the monotonic clock from the
// start. The back end asks for the next moment one may pass (to wake up
// then, whatever the terminal does) and whether one has; what the run's end
// then says and the status it ends with are here too.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nuvo {

struct SessionLimitOptions {
  std::optional<std::chrono::seconds> idle;      // nothing: no idle limit
  std::optional<std::chrono::seconds> lifetime;  // nothing: no lifetime limit
};

// The statuses the program ends with when a limit passes.
inline constexpr int kIdleStatus = 124;
inline constexpr int kLifetimeStatus = 125;

// The longest limit taken: 31 days.
inline constexpr std::chrono::seconds kLongestLimit{31LL * 24 * 3600};

// "900" and the like as a limit: whole seconds from 1 to kLongestLimit, or 0
// for none (*limit emptied). False, with *limit untouched, for anything else.
bool ParseLimitSeconds(std::string_view text, std::optional<std::chrono::seconds>* limit);

class SessionLimits {
 public:
  using Micros = std::chrono::microseconds;
  enum class End { kIdle, kLifetime };

  SessionLimits() = default;
  SessionLimits(const SessionLimitOptions& options, Micros start);

  // A key (or a press of the pointer): the idle time starts again.
  void keyAt(Micros at);
  // The first moment a limit passes; nothing when there are none.
  std::optional<Micros> deadline() const;
  // The limit that has passed at `now`, if one has (the lifetime first).
  std::optional<End> passed(Micros now) const;

  // The one line said on the terminal, and the status.
  std::string words(End end) const;
  static int Status(End end) { return end == End::kIdle ? kIdleStatus : kLifetimeStatus; }

 private:
  SessionLimitOptions options_;
  Micros start_{0};
  Micros lastKey_{0};
};

// "15 minutes", "2 hours", "1 minute", "90 seconds": the largest whole unit.
std::string DescribeSeconds(std::chrono::seconds s);

}  // namespace nuvo
