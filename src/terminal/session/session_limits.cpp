/*
 * Parses the host's limits and works out when a run must end and what it then says. The caller
 * passes in the times; no clock is read here. keyAt() moves only the idle limit, while the
 * lifetime runs from the fixed start.
 */
#include "terminal/session/session_limits.h"

#include <cstdint>

namespace nuvo {

bool ParseLimitSeconds(std::string_view text, std::optional<std::chrono::seconds>* limit) {
  // Ten digits at most keep n far inside 64 bits, so the sum below cannot overflow before the
  // range check.
  if (text.empty() || text.size() > 10) return false;
  std::int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > kLongestLimit.count()) return false;
  *limit = n == 0 ? std::nullopt : std::optional<std::chrono::seconds>(n);
  return true;
}

SessionLimits::SessionLimits(const SessionLimitOptions& options, Micros start)
    : options_(options), start_(start), lastKey_(start) {}

void SessionLimits::keyAt(Micros at) {
  // An older key reported late cannot move the idle deadline back.
  if (at > lastKey_) lastKey_ = at;
}

std::optional<SessionLimits::Micros> SessionLimits::deadline() const {
  std::optional<Micros> first;
  if (options_.idle) first = lastKey_ + *options_.idle;
  if (options_.lifetime && (!first || start_ + *options_.lifetime < *first)) first = start_ + *options_.lifetime;
  return first;
}

std::optional<SessionLimits::End> SessionLimits::passed(Micros now) const {
  // Equality counts as passed, so waking exactly at deadline() is enough.
  if (options_.lifetime && now >= start_ + *options_.lifetime) return End::kLifetime;
  if (options_.idle && now >= lastKey_ + *options_.idle) return End::kIdle;
  return std::nullopt;
}

std::string SessionLimits::words(End end) const {
  if (end == End::kIdle) {
    return "Nuvo: no key for " + DescribeSeconds(options_.idle.value_or(std::chrono::seconds{0})) +
           "; the session has ended.";
  }
  return "Nuvo: the session has lasted " + DescribeSeconds(options_.lifetime.value_or(std::chrono::seconds{0})) +
         "; it has ended.";
}

std::string DescribeSeconds(std::chrono::seconds s) {
  const std::int64_t n = s.count();
  auto count = [](std::int64_t k, const char* unit) {
    return std::to_string(k) + " " + unit + (k == 1 ? "" : "s");
  };
  // 5400 is no whole number of hours, so it reads "90 minutes"; 0 falls through to "0 seconds".
  if (n > 0 && n % 3600 == 0) return count(n / 3600, "hour");
  if (n > 0 && n % 60 == 0) return count(n / 60, "minute");
  return count(n, "second");
}

}  // namespace nuvo
