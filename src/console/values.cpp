#include "console/values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "console/conditions.h"
#include "console/text_console.h"

namespace nuvo {
namespace {

constexpr std::uint16_t kAtLeftPart = 0x0112;
constexpr std::uint16_t kAtRightPart = 0x0124;
constexpr std::uint16_t kAtMidPart = 0x0136;
constexpr std::uint16_t kAtCharText = 0x0148;
constexpr std::uint16_t kAtConcat = 0x015A;

std::string TwoDigits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Whole numbers in another base after "&H" or "&O".
double BasedValue(std::string_view text, int base) {
  double value = 0;
  for (char ch : text) {
    if (IsBlank(ch)) continue;
    int digit = -1;
    if (IsDigit(ch)) digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

std::string FormatNumber(double number, int precision, char exponentLetter) {
  std::string out = number < 0 ? "-" : " ";
  // An overflowed value shows as the largest one there is.
  const double magnitude = std::isfinite(number) ? std::fabs(number) : std::numeric_limits<double>::max();
  if (magnitude == 0 || std::isnan(number)) return out + "0";
  // The exact decimal digits, then rounded half up to the precision.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.48e", magnitude);
  const std::string text = buf;
  const std::size_t e = text.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (IsDigit(text[i])) digits += text[i];
  }
  int exponent = std::atoi(text.c_str() + e + 1);
  const bool up = digits[static_cast<std::size_t>(precision)] >= '5';
  digits.resize(static_cast<std::size_t>(precision));
  if (up) {
    int i = precision - 1;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  const bool plain = exponent >= 0 ? exponent < precision : (count - exponent - 1) <= precision;
  if (plain) {
    if (exponent >= 0) {
      std::string whole = digits.substr(0, std::min(count, exponent + 1));
      while (static_cast<int>(whole.size()) < exponent + 1) whole += '0';
      out += whole;
      if (count > exponent + 1) out += "." + digits.substr(exponent + 1);
    } else {
      out += "." + std::string(-exponent - 1, '0') + digits;
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (count > 1) out += "." + digits.substr(1);
  out += exponentLetter;
  out += exponent < 0 ? '-' : '+';
  const int shown = std::abs(exponent);
  out += shown < 10 ? TwoDigits(shown) : std::to_string(shown);
  return out;
}

}  // namespace

std::string TimeTextAt(const WallClock& clock) {
  int seconds = clock.hour * 3600 + clock.minute * 60 + clock.second;
  if (clock.hundredths >= 50) ++seconds;  // 23:59:59.50 becomes 24:00:00
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

std::string TimeText(TextConsole& console) { return TimeTextAt(console.clock()); }

std::string DateTextAt(const WallClock& clock) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", clock.year % 10000);
  return TwoDigits(clock.month) + "-" + TwoDigits(clock.day) + "-" + year;
}

std::string DateText(TextConsole& console) { return DateTextAt(console.clock()); }

Backend::Micros UntilReadingsChange(const WallClock& clock) {
  constexpr int kHalf = 50, kWhole = 100;
  const bool lastSecondOfDay = clock.hour == 23 && clock.minute == 59 && clock.second == 59;
  int hundredths = kHalf - clock.hundredths;  // the time text turns at the half second
  if (clock.hundredths >= kHalf) hundredths = (lastSecondOfDay ? kWhole : kWhole + kHalf) - clock.hundredths;
  return Backend::Micros{static_cast<std::int64_t>(hundredths) * 10'000 - clock.microseconds};
}

double NumberValue(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 128));
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skip();
  if (i + 1 < text.size() && text[i] == '&') {
    const char base = text[i + 1];
    if (base == 'H' || base == 'h') return BasedValue(text.substr(i + 2), 16);
    if (base == 'O' || base == 'o') return BasedValue(text.substr(i + 2), 8);
  }
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool point = false;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (IsBlank(ch)) continue;
    if (IsDigit(ch)) {
      number += ch;
      anyDigit = true;
    } else if (ch == '.' && !point) {
      number += ch;
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;
  // An exponent only when a sign or a digit follows the letter.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool expDigit = false;
    for (; j < text.size(); ++j) {
      if (IsBlank(text[j])) continue;
      if (!IsDigit(text[j])) break;
      exponent += text[j];
      expDigit = true;
    }
    if (expDigit) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

std::string NumberText(float number) { return FormatNumber(number, 7, 'E'); }

std::string NumberTextDouble(double number) { return FormatNumber(number, 15, 'D'); }

void PrintNumber(TextConsole& console, double number, bool lineEnd) {
  console.Print(NumberTextDouble(number) + " ", lineEnd);
}

std::string TrimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string{} : std::string(text.substr(first));
}

std::string LeftPart(std::string_view text, int count) {
  if (count < 0) IllegalFunctionCall(kAtLeftPart);
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string RightPart(std::string_view text, int count) {
  if (count < 0) IllegalFunctionCall(kAtRightPart);
  const auto n = std::min(text.size(), static_cast<std::size_t>(count));
  return std::string(text.substr(text.size() - n));
}

std::string MidPart(std::string_view text, int start, int count) {
  if (start < 1 || count < 0) IllegalFunctionCall(kAtMidPart);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

std::string CharText(int code) {
  if (code < 0 || code > 255) IllegalFunctionCall(kAtCharText);
  return std::string(1, static_cast<char>(code));
}

std::string Concat(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > kMaxText) IllegalFunctionCall(kAtConcat);
  std::string out(a);
  out += b;
  return out;
}

}  // namespace nuvo
