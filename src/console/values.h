// Number and text services. Texts are byte strings of code page 437 codes;
// no service changes its arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvo {

constexpr std::size_t kMaxText = 32767;

// The value of the number at the start of the text; 0 when there is none.
double NumberValue(std::string_view text);
// A blank or "-", then at most 7 (single) or 15 (double) significant digits.
std::string NumberText(float number);
std::string NumberTextDouble(double number);

std::string TrimLeft(std::string_view text);
std::string LeftPart(std::string_view text, int count);
std::string RightPart(std::string_view text, int count);
std::string MidPart(std::string_view text, int start, int count);
std::string CharText(int code);
std::string Concat(std::string_view a, std::string_view b);

}  // namespace nuvo
