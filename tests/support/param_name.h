// Names for the cases of a parameterized test, built from what a case holds,
// so that a test's name says which case it ran: "all three in one read" is
// AllThreeInOneRead, the keys "\x1b[1;5D" are Csi1_5D, "" is Nothing.
#pragma once

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace nuvo::testing {

// Each run of letters and digits as one word with a capital first letter.
inline std::string WordsName(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(c)) : ch;
    wordStart = false;
  }
  return name.empty() ? "Nothing" : name;
}

// Bytes as a name: letters and digits as they are, the escapes that open a
// terminal's sequences by their names (Esc, Csi, Ss3, Osc, Dcs, St), control
// codes as Ctrl and their letter, other bytes by a name or in hex. Long
// texts are cut and end in a hash of the whole, so that names stay apart.
inline std::string BytesName(std::string_view bytes) {
  struct Token {
    std::string_view text;
    const char* name;
  };
  static constexpr Token kTokens[] = {
      {"\x1b[", "Csi"}, {"\x1bO", "Ss3"}, {"\x1b]", "Osc"}, {"\x1bP", "Dcs"}, {"\x1b\\", "St"},
      {"\x1b", "Esc"},  {"\r", "CR"},     {"\n", "LF"},     {"\t", "Tab"},    {std::string_view("\0", 1), "Nul"},
      {"\x7f", "Del"},  {" ", "Space"},   {";", ""},        {"~", "Tilde"},   {"+", "Plus"},
      {"-", "Minus"},   {"=", "Eq"},      {"?", "Query"},   {"$", "Dollar"},  {"@", "At"},
      {"^", "Caret"},   {"<", "Lt"},      {">", "Gt"},      {"/", "Slash"},   {":", "Colon"},
      {"[", "Bracket"}, {"\"", "Quote"},  {",", "Comma"},   {".", "Dot"},     {"'", "Apostrophe"},
  };
  std::string name;
  // A named byte stands apart from its neighbours; ';' only parts them.
  auto add = [&name](std::string_view part) {
    if (!name.empty() && name.back() != '_') name += '_';
    if (part.empty()) return;
    name += part;
    name += '_';
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (std::isalnum(c) != 0) {
      name += bytes[i++];
      continue;
    }
    bool named = false;
    for (const Token& t : kTokens) {
      if (bytes.substr(i).starts_with(t.text)) {
        add(t.name);
        i += t.text.size();
        named = true;
        break;
      }
    }
    if (named) continue;
    char hex[8];
    if (c >= 1 && c <= 26) {
      std::snprintf(hex, sizeof hex, "Ctrl%c", static_cast<char>(c + 64));
    } else {
      std::snprintf(hex, sizeof hex, "x%02X", c);
    }
    add(hex);
    ++i;
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  while (!name.empty() && name.front() == '_') name.erase(0, 1);
  if (name.empty()) return "Nothing";
  constexpr std::size_t kLongest = 48;
  if (name.size() > kLongest) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "_%08zx", std::hash<std::string_view>{}(bytes)&0xFFFFFFFF);
    name = name.substr(0, kLongest) + hash;
  }
  return name;
}

}  // namespace nuvo::testing
