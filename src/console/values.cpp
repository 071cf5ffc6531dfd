#include "console/values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "console/conditions.h"

namespace nuvo {
namespace {

constexpr std::uint16_t kAtLeftPart = 0x0112;
constexpr std::uint16_t kAtRightPart = 0x0124;
constexpr std::uint16_t kAtMidPart = 0x0136;
constexpr std::uint16_t kAtCharText = 0x0148;
constexpr std::uint16_t kAtConcat = 0x015A;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsSign(char ch) { return ch == '+' || ch == '-'; }
bool IsExponentLetter(char ch) { return ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd'; }

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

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

// The sign, the digits and at most one point from `i`, blanks skipped; `i`
// ends on the first character that is none of them. Empty without a digit.
std::string MantissaText(std::string_view text, std::size_t& i) {
  std::string number;
  if (i < text.size() && IsSign(text[i])) number += text[i++];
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
  return anyDigit ? number : std::string{};
}

// The exponent after its letter ("e", a sign, the digits), from `i` just past
// the letter; empty unless a digit follows, and then the letter is no exponent.
std::string ExponentText(std::string_view text, std::size_t i) {
  i = SkipBlanks(text, i);
  std::string exponent = "e";
  if (i < text.size() && IsSign(text[i])) exponent += text[i++];
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    if (IsBlank(text[i])) continue;
    if (!IsDigit(text[i])) break;
    exponent += text[i];
    anyDigit = true;
  }
  return anyDigit ? exponent : std::string{};
}

// A number's significant digits (no trailing zeros, at least one) and the
// power of ten of the first.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// One more in the last digit, carrying; 9.99 becomes 1.00 a power up.
void RoundUp(Decimal& d) {
  std::size_t i = d.digits.size();
  for (; i > 0 && d.digits[i - 1] == '9'; --i) d.digits[i - 1] = '0';
  if (i > 0) {
    ++d.digits[i - 1];
  } else {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  }
}

// The exact decimal digits of `magnitude` (above 0), rounded half up to `precision`.
Decimal RoundedDigits(double magnitude, int precision) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.48e", magnitude);
  const std::string_view text = buf;
  const std::size_t e = text.find('e');
  Decimal d;
  for (char ch : text.substr(0, e)) {
    if (IsDigit(ch)) d.digits += ch;
  }
  d.exponent = std::atoi(buf + e + 1);
  const auto kept = static_cast<std::size_t>(precision);
  const bool up = d.digits[kept] >= '5';
  d.digits.resize(kept);
  if (up) RoundUp(d);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// 2024, 1.25, .005: the digits with the point where it falls.
std::string PlainDigits(const Decimal& d) {
  if (d.exponent < 0) return "." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  const auto whole = static_cast<std::size_t>(d.exponent) + 1;
  std::string out = d.digits.substr(0, whole);
  out.resize(whole, '0');
  if (d.digits.size() > whole) out += "." + d.digits.substr(whole);
  return out;
}

// 1.25E+07: one digit before the point, and at least two exponent digits.
std::string ScientificDigits(const Decimal& d, char exponentLetter) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  out += exponentLetter;
  out += d.exponent < 0 ? '-' : '+';
  const int shown = std::abs(d.exponent);
  if (shown < 10) out += '0';
  return out + std::to_string(shown);
}

std::string FormatNumber(double number, int precision, char exponentLetter) {
  const std::string sign = number < 0 ? "-" : " ";
  // An overflowed value shows as the largest one there is.
  const double magnitude = std::isfinite(number) ? std::fabs(number) : std::numeric_limits<double>::max();
  if (magnitude == 0 || std::isnan(number)) return sign + "0";
  const Decimal d = RoundedDigits(magnitude, precision);
  const int count = static_cast<int>(d.digits.size());
  const bool plain = d.exponent >= 0 ? d.exponent < precision : (count - d.exponent - 1) <= precision;
  return sign + (plain ? PlainDigits(d) : ScientificDigits(d, exponentLetter));
}

}  // namespace

double NumberValue(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 128));
  std::size_t i = SkipBlanks(text, 0);
  if (i + 1 < text.size() && text[i] == '&') {
    const char base = text[i + 1];
    if (base == 'H' || base == 'h') return BasedValue(text.substr(i + 2), 16);
    if (base == 'O' || base == 'o') return BasedValue(text.substr(i + 2), 8);
  }
  std::string number = MantissaText(text, i);
  if (number.empty()) return 0;
  if (i < text.size() && IsExponentLetter(text[i])) number += ExponentText(text, i + 1);
  return std::strtod(number.c_str(), nullptr);
}

std::string NumberText(float number) { return FormatNumber(number, 7, 'E'); }

std::string NumberTextDouble(double number) { return FormatNumber(number, 15, 'D'); }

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
