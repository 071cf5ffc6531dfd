// What a paste types, the same on every back end: the text's characters as
// characters, never as keys. A line end (CR, LF or CR LF) is Enter; every
// other control character is dropped, and so is a character code page 437
// lacks, once typographic quotes and dashes are taken as the plain ones.
// At most kMaxTyped keys come from one paste; what follows is cut and
// counted, for the back end to say.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace nuvo {

class PasteTyping {
 public:
  static constexpr std::size_t kMaxTyped = 4096;

  // `limit`: how many keys this paste may still type (never more than
  // kMaxTyped), for a back end that already holds some waiting.
  explicit PasteTyping(std::size_t limit = kMaxTyped);

  // The next character of the paste: the key it types, if any. A character
  // of code page 437's pictures of control codes (the smiley, the heart) is
  // typed as its code with Alt held, so that it enters the character even
  // where its code is a key of the line editor (a heart is code 3, Ctrl+C).
  std::optional<Key> add(char32_t ch);

  std::size_t typed() const { return typed_; }
  // Characters after the limit: a line end counts as one.
  std::size_t cut() const { return cut_; }

 private:
  std::size_t limit_;
  std::size_t typed_ = 0;
  std::size_t cut_ = 0;
  bool afterCr_ = false;  // the last character was a CR: an LF now ends no other line
};

// A whole paste at once.
struct PastedKeys {
  std::vector<Key> keys;
  std::size_t cut = 0;
};
PastedKeys TypePaste(std::u32string_view text, std::size_t limit = PasteTyping::kMaxTyped);

// The plain character a paste types for a typographic one: the curly and
// low quotes and primes are ' or ", the hyphens, dashes and the minus sign
// are -, the no-break and other fixed-width spaces are a blank. Any other
// character is itself.
char32_t PlainCharacter(char32_t ch);

}  // namespace nuvo
