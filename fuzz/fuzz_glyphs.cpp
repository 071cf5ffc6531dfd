// What the terminal is sent for a character code: for every code, in UTF-8,
// Latin-1 and ASCII, with any alternate-character-set bytes, never a control byte
// (C0, DEL, or a C1 control in UTF-8), never broken UTF-8 and never '#'. The whole table
// is checked on every input; the input only picks the terminal's answers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "console/cp437.h"
#include "terminal/output/glyphs.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// Decodes one UTF-8 text that must hold exactly one printable character.
void CheckUtf8Glyph(const std::string& s) {
  Require(!s.empty() && s.size() <= 4);
  const auto b0 = static_cast<unsigned char>(s[0]);
  char32_t ch = 0;
  std::size_t need = 0;
  if (b0 < 0x80) {
    ch = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    ch = b0 & 0x1F;
    need = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    ch = b0 & 0x0F;
    need = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    ch = b0 & 0x07;
    need = 3;
  } else {
    Require(false);
  }
  Require(s.size() == need + 1);
  for (std::size_t i = 1; i <= need; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    Require((b & 0xC0) == 0x80);
    ch = (ch << 6) | (b & 0x3F);
  }
  // No overlong form, no surrogate, nothing past U+10FFFF.
  Require(need == 0 || ch >= (need == 1 ? 0x80u : need == 2 ? 0x800u : 0x10000u));
  Require(ch < 0xD800 || ch > 0xDFFF);
  Require(ch <= 0x10FFFF);
  Require(ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch <= 0x9F));
}

void CheckAsciiGlyph(const std::string& s) {
  Require(s.size() == 1);
  const auto b = static_cast<unsigned char>(s[0]);
  Require(b >= 0x20 && b < 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The block and checkerboard bytes come from the terminal's description:
  // any printable byte, or none.
  auto acsByte = [&] {
    const auto raw = in.ConsumeIntegral<std::uint8_t>();
    return (raw >= 0x21 && raw < 0x7F) ? static_cast<char>(raw) : '\0';
  };
  const char block = acsByte();
  const char shade = acsByte();
  const int fg = in.ConsumeIntegralInRange<int>(0, 15);
  const auto depth = static_cast<nuvo::ColourDepth>(in.ConsumeIntegralInRange<int>(0, 4));
  using Charset = nuvo::GlyphSet::Charset;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    for (const Charset charset : {Charset::kUtf8, Charset::kLatin1, Charset::kAscii}) {
      for (const bool blink : {false, true}) {
        const nuvo::GlyphSet set{charset, block, shade};
        const nuvo::Glyph g = nuvo::GlyphFor(c, fg, blink, depth, set);
        Require(g.acs || code == 0x23 || g.text != "#");
        if (g.solid) {
          Require(code == 219 && g.text == " " && !g.showsForeground());
        } else if (g.acs) {
          Require(charset != Charset::kUtf8 && g.text.size() == 1 && (g.text[0] == block || g.text[0] == shade));
        } else if (charset == Charset::kUtf8) {
          CheckUtf8Glyph(g.text);
          Require(g.text == nuvo::Utf8(nuvo::Cp437ToUnicode(c)));
        } else if (charset == Charset::kLatin1 && g.text.size() == 1 && static_cast<unsigned char>(g.text[0]) >= 0xA0) {
          Require(nuvo::Cp437ToUnicode(c) == static_cast<unsigned char>(g.text[0]));
        } else {
          CheckAsciiGlyph(g.text);
        }
        // A block is never drawn with a glyph that leaves gaps where a blank could do.
        if (code == 219 && !blink && nuvo::ShowsAsBackground(fg, depth)) Require(g.solid);
      }
    }
    CheckAsciiGlyph(std::string(1, nuvo::AsciiStandIn(c)));
    // The picture of a code and back.
    const char32_t u = nuvo::Cp437ToUnicode(c);
    if (code >= 32 && code != 127) {
      const auto back = nuvo::UnicodeToCp437(u);
      Require(back && *back == c);
    }
  }
  // Any Unicode character the decoder may meet maps to a code or to nothing.
  const auto u = in.ConsumeIntegralInRange<char32_t>(0, 0x10FFFF);
  if (const auto code = nuvo::UnicodeToCp437(u)) {
    Require(*code != 0);
    Require(u >= 0x20 || nuvo::Cp437ToUnicode(*code) == u);
  }
  return 0;
}
