/*
 * Turns pasted Unicode text into editor keys, one character at a time and in order. TypePaste
 * feeds a single PasteTyping, whose add folds typography through PlainCharacter before the code
 * page lookup, and which carries the CR flag and the counts between characters.
 */
#include "console/paste.h"

#include <algorithm>
#include <cstdint>

#include "console/cp437.h"

namespace nuvo {

char32_t PlainCharacter(char32_t ch) {
  switch (ch) {
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u201B':  // ‘ ’ ‚ ‛
    case U'\u2032': case U'\u2035': case U'\u02BC':                  // ′ ‵ ʼ
      return U'\'';
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u201F':  // “ ” „ ‟
    case U'\u2033': case U'\u2036':                                  // ″ ‶
      return U'"';
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013':  // ‐ ‑ ‒ –
    case U'\u2014': case U'\u2015': case U'\u2212': case U'\uFE58':  // — ― − ﹘
    case U'\uFE63': case U'\uFF0D':                                  // ﹣ －
      return U'-';
    case U'\u00A0': case U'\u202F': case U'\u205F': case U'\u3000':
      return U' ';
    default:
      if (ch >= U'\u2000' && ch <= U'\u200A') return U' ';  // en quad .. hair space
      return ch;
  }
}

PasteTyping::PasteTyping(std::size_t limit) : limit_(std::min(limit, kMaxTyped)) {}

std::optional<Key> PasteTyping::add(char32_t ch) {
  // Tested before the limit, so a CR LF past it is cut once: with limit 1, "a", CR, LF gives a cut
  // of 1.
  if (ch == U'\n' && afterCr_) {  // the second half of a CR LF
    afterCr_ = false;
    return std::nullopt;
  }
  afterCr_ = ch == U'\r';
  // Counts before filtering, so characters that would type nothing also add to the cut.
  if (typed_ >= limit_) {
    ++cut_;
    return std::nullopt;
  }
  if (ch == U'\r' || ch == U'\n') {
    ++typed_;
    return Key::Char(code::kEnter);
  }
  ch = PlainCharacter(ch);
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return std::nullopt;  // C0, DEL and C1 controls
  const std::optional<std::uint8_t> c = UnicodeToCp437(ch);
  if (!c) return std::nullopt;
  ++typed_;
  // Raw controls have already returned, so a code in these ranges comes from a picture character.
  return *c < 0x20 || *c == 0x7F ? Key::AltCode(*c) : Key::Char(*c);
}

PastedKeys TypePaste(std::u32string_view text, std::size_t limit) {
  PasteTyping typing(limit);
  PastedKeys out;
  for (const char32_t ch : text) {
    if (const std::optional<Key> key = typing.add(ch)) out.keys.push_back(*key);
  }
  out.cut = typing.cut();
  return out;
}

}  // namespace nuvo
