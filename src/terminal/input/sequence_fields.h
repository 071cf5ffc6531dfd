// The numbers in the parameter bytes of a control sequence, as both the
// key decoder and the grammar of the terminal's replies read them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace nuvo {

// A whole number of 1 to 8 decimal digits.
std::optional<int> Number(std::string_view s);

// The numbers of a parameter string: fields split by ';', the sub-parameters
// of each by ':' ("1;5" or "49:33;3:3;33"). An empty number, or one of more
// than 8 digits, is 0.
using Fields = std::vector<std::vector<int>>;
Fields ParseFields(std::string_view s);

// Sub-parameter j of field i, or `absent` when it is missing or 0.
int FieldValue(const Fields& f, std::size_t i, std::size_t j, int absent);

// The first number of each field (xterm's sequences have no sub-parameters
// of interest).
std::vector<int> Parameters(std::string_view s);

// Every character of s is one of chars.
bool AllOf(std::string_view s, std::string_view chars);

}  // namespace nuvo
