/*
 * ParseFields sends each piece of the string through the strict Number and stores 0 where that
 * fails, a 0 that FieldValue later reads as absent.
 */
#include "terminal/input/sequence_fields.h"

#include <charconv>
#include <system_error>

namespace nuvo {

std::optional<int> Number(std::string_view s) {
  // Eight digits reach at most 99999999, which fits a 32-bit int, so the conversion below cannot
  // overflow.
  if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

Fields ParseFields(std::string_view s) {
  Fields out;
  std::size_t start = 0;
  // The <= lets an empty string or a trailing ';' still give a last field: "1;" becomes {{1},
  // {0}}. So there is at least one field, and p[0] needs no check.
  while (start <= s.size()) {
    std::size_t end = s.find(';', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view field = s.substr(start, end - start);
    std::vector<int>& subs = out.emplace_back();
    while (true) {
      const std::size_t colon = field.find(':');
      subs.push_back(Number(field.substr(0, colon)).value_or(0));
      if (colon == std::string_view::npos) break;
      field.remove_prefix(colon + 1);
    }
    start = end + 1;
  }
  return out;
}

int FieldValue(const Fields& f, std::size_t i, std::size_t j, int absent) {
  if (i >= f.size() || j >= f[i].size() || f[i][j] == 0) return absent;
  return f[i][j];
}

std::vector<int> Parameters(std::string_view s) {
  std::vector<int> out;
  for (const auto& field : ParseFields(s)) out.push_back(field[0]);
  return out;
}

bool AllOf(std::string_view s, std::string_view chars) { return s.find_first_not_of(chars) == std::string_view::npos; }

}  // namespace nuvo
