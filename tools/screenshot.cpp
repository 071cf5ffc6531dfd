// screenshot: runs the program on the headless back end up to a named scene
// and writes the picture it shows there as a PNG, drawn the way a VGA card
// drew it: 8 x 16 pixels a cell, glyphs from a PC console font, the 16
// standard colours.
//
//   screenshot SCENE OUT.png [--font FONT.psf[.gz]]
//
// Scenes: splash, desktop, file-menu, clock, solitaire-dealt.
//
// The 80 x 30 screens come out at 640 x 480. The start-up notice is drawn in
// the 80 x 25 start-up text mode and comes out at 640 x 400, as that mode
// showed it with an 8 x 16 font: no padding is added.
//
// The font is a PSF (version 1 or 2) file, gzip-compressed or not; its
// glyphs are found through its Unicode table, so any font that covers code
// page 437 will do. The default is the IBM VGA font of Debian's console-data
// package. This is a developer's tool: the program itself reads no file.
#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/headless_backend.h"
#include "console/key.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "desktop/desktop.h"

namespace {

using nuvo::Cell;
using nuvo::DisplayMode;
using nuvo::HeadlessBackend;
using nuvo::ScreenState;

constexpr const char* kDefaultFont = "/usr/share/consolefonts/default8x16.psf.gz";
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// The VGA's 16 colours, as its default palette set them.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// --- the font ---------------------------------------------------------------

// 256 glyphs in code page 437 order, 16 rows of 8 pixels each, the leftmost
// pixel in the high bit.
using Glyph = std::array<std::uint8_t, kCellHeight>;
using Font = std::array<Glyph, 256>;

std::vector<std::uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads uncompressed files as they are
  if (file == nullptr) throw std::runtime_error("cannot open font " + path);
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 8192> chunk{};
  for (;;) {
    const int got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      gzclose(file);
      throw std::runtime_error("cannot read font " + path);
    }
    if (got == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(file);
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

struct PsfFont {
  std::size_t glyphs = 0;
  std::size_t glyphBytes = 0;
  std::size_t glyphStart = 0;
  std::map<char32_t, std::size_t> unicode;  // first glyph for each character
  bool hasTable = false;
};

// PSF version 1: 2-byte magic, mode, height; a table of 16-bit characters,
// 0xFFFE opening a sequence and 0xFFFF closing each glyph's entry.
PsfFont ParsePsf1(const std::vector<std::uint8_t>& d) {
  PsfFont font;
  font.glyphs = (d[2] & 0x01) != 0 ? 512 : 256;
  font.glyphBytes = d[3];
  font.glyphStart = 4;
  font.hasTable = (d[2] & 0x06) != 0;
  if (font.glyphBytes != kCellHeight) throw std::runtime_error("the font is not 8 x 16");
  std::size_t at = font.glyphStart + font.glyphs * font.glyphBytes;
  if (at > d.size()) throw std::runtime_error("the font file is cut short");
  std::size_t glyph = 0;
  bool inSequence = false;
  while (font.hasTable && glyph < font.glyphs && at + 1 < d.size()) {
    const auto u = static_cast<char32_t>(d[at] | d[at + 1] << 8);
    at += 2;
    if (u == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (u == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      font.unicode.emplace(u, glyph);
    }
  }
  return font;
}

// PSF version 2: a 32-byte header; a table of UTF-8 characters, 0xFE opening
// a sequence and 0xFF closing each glyph's entry.
PsfFont ParsePsf2(const std::vector<std::uint8_t>& d) {
  if (d.size() < 32) throw std::runtime_error("the font file is cut short");
  PsfFont font;
  const std::uint32_t headerSize = Le32(d, 8);
  const std::uint32_t flags = Le32(d, 12);
  font.glyphs = Le32(d, 16);
  font.glyphBytes = Le32(d, 20);
  const std::uint32_t height = Le32(d, 24);
  const std::uint32_t width = Le32(d, 28);
  if (width != kCellWidth || height != kCellHeight || font.glyphBytes != kCellHeight) {
    throw std::runtime_error("the font is not 8 x 16");
  }
  font.glyphStart = headerSize;
  font.hasTable = (flags & 0x01) != 0;
  std::size_t at = font.glyphStart + font.glyphs * font.glyphBytes;
  if (at > d.size()) throw std::runtime_error("the font file is cut short");
  std::size_t glyph = 0;
  bool inSequence = false;
  while (font.hasTable && glyph < font.glyphs && at < d.size()) {
    const std::uint8_t b = d[at];
    if (b == 0xFF) {
      ++glyph;
      inSequence = false;
      ++at;
      continue;
    }
    if (b == 0xFE) {
      inSequence = true;
      ++at;
      continue;
    }
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (at + length > d.size()) break;
    char32_t u = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < length; ++i) u = u << 6 | (d[at + i] & 0x3F);
    if (!inSequence) font.unicode.emplace(u, glyph);
    at += length;
  }
  return font;
}

Font LoadFont(const std::string& path) {
  const std::vector<std::uint8_t> d = ReadGzip(path);
  PsfFont psf;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    psf = ParsePsf1(d);
  } else if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    psf = ParsePsf2(d);
  } else {
    throw std::runtime_error(path + " is not a PSF console font");
  }

  Font font{};
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    std::optional<std::size_t> index;
    if (psf.hasTable) {
      const char32_t u = nuvo::Cp437ToUnicode(static_cast<std::uint8_t>(code));
      if (auto it = psf.unicode.find(u); it != psf.unicode.end()) index = it->second;
      if (!index && code == 0) index = psf.unicode.count(U' ') != 0 ? psf.unicode.at(U' ') : 0;
    } else if (psf.glyphs >= 256) {
      index = static_cast<std::size_t>(code);  // no table: taken to be in code page 437 order
    }
    if (!index) {
      missing += " " + std::to_string(code);
      if (auto q = psf.unicode.find(U'?'); q != psf.unicode.end()) index = q->second;
    }
    if (index) std::memcpy(font[code].data(), &d[psf.glyphStart + *index * psf.glyphBytes], kCellHeight);
  }
  if (!missing.empty()) std::fprintf(stderr, "screenshot: the font has no glyph for codes%s\n", missing.c_str());
  return font;
}

// --- drawing ----------------------------------------------------------------

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // one palette index a pixel, row by row
};

// Mode 12 draws a glyph's pixels in the cell's colour on black, and its
// cursor by inverting the cell's pixels in the colour in effect (a full
// block, or the lower half in insert mode). The start-up text mode draws the
// cell's background too, and its cursor is an underline (a lower half in
// insert mode) in the cell's colour.
Image Render(const ScreenState& s, const Font& font) {
  Image image;
  image.width = nuvo::kColumns * kCellWidth;
  image.height = s.rows * kCellHeight;
  image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 0);
  const bool mode12 = s.mode == DisplayMode::kMode12;
  for (int row = 1; row <= s.rows; ++row) {
    for (int col = 1; col <= nuvo::kColumns; ++col) {
      const Cell& cell = s.at(row, col);
      const bool cursorHere = s.cursorVisible && row == s.cursorRow && col == s.shownCursorCol();
      const int cursorTop = s.insertMode ? kCellHeight / 2 : mode12 ? 0 : kCellHeight - 3;
      const int cursorBottom = mode12 ? kCellHeight : kCellHeight - 1;
      const std::uint8_t fg = static_cast<std::uint8_t>(cell.fg & 0x0F);
      const std::uint8_t bg = mode12 ? 0 : static_cast<std::uint8_t>(cell.bg & 0x07);
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = font[cell.ch][static_cast<std::size_t>(y)];
        const bool cursorLine = cursorHere && y >= cursorTop && y < cursorBottom;
        for (int x = 0; x < kCellWidth; ++x) {
          std::uint8_t pixel = (bits & (0x80 >> x)) != 0 ? fg : bg;
          if (cursorLine) {
            pixel = mode12 ? static_cast<std::uint8_t>((pixel ^ s.colour) & 0x0F) : fg;
          }
          const int px = (col - 1) * kCellWidth + x;
          const int py = (row - 1) * kCellHeight + y;
          image.pixels[static_cast<std::size_t>(py * image.width + px)] = pixel;
        }
      }
    }
  }
  return image;
}

void WritePng(const Image& image, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (png == nullptr || info == nullptr) {
    std::fclose(out);
    throw std::runtime_error("libpng could not start");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    throw std::runtime_error("libpng failed writing " + path);
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = png_color{kPalette[i][0], kPalette[i][1], kPalette[i][2]};
  }
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, &image.pixels[static_cast<std::size_t>(y * image.width)]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

// --- scenes -----------------------------------------------------------------

// Thrown from the check that took the picture, to stop the run right there.
struct Captured {};

struct Scene {
  std::string_view name;
  std::string_view what;
  // Keys and time up to the wait whose picture is wanted.
  std::function<void(HeadlessBackend&)> script;
};

const std::array<Scene, 5> kScenes{{
    {"splash", "the start-up notice, waiting for a key", [](HeadlessBackend&) {}},
    {"desktop", "the desktop at its prompt (Shift ended the notice)", [](HeadlessBackend& b) { b.modifier(); }},
    {"file-menu", "the File drop-down over the desktop (\"f\")", [](HeadlessBackend& b) { b.type("f\r"); }},
    {"clock", "the running Clock window (\"a\", then \"c\"), a moment after it started",
     [](HeadlessBackend& b) { b.modifier().type("a\r").type("c\r").advanceMs(1500); }},
    {"solitaire-dealt", "the dealt solitaire board (\"g\", \"o\", then \"l\", \"d\")",
     [](HeadlessBackend& b) { b.modifier().type("g\r").type("o\r").type("l\r").type("d\r"); }},
}};

ScreenState Capture(const Scene& scene) {
  HeadlessBackend backend;
  nuvo::TextConsole console{backend};
  // A fixed moment, so that the pictures do not change from run to run.
  backend.setClock(nuvo::WallClock{2024, 5, 9, 13, 45, 7, 0});
  scene.script(backend);
  ScreenState picture;
  backend.check([&picture](const ScreenState& shown) {
    picture = shown;
    throw Captured{};
  });
  try {
    nuvo::RunWithReports(console, [&console] { nuvo::TopLevelSequence(console); });
  } catch (const Captured&) {
    return picture;
  } catch (const nuvo::ScriptExhausted&) {
  }
  throw std::runtime_error("the program never waited at the " + std::string(scene.name) + " scene");
}

int Usage() {
  std::fprintf(stderr, "usage: screenshot SCENE OUT.png [--font FONT.psf.gz]\nscenes:\n");
  for (const Scene& scene : kScenes) {
    std::fprintf(stderr, "  %-16s %.*s\n", std::string(scene.name).c_str(), static_cast<int>(scene.what.size()),
                 scene.what.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string fontPath = kDefaultFont;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--font" && i + 1 < args.size()) {
      fontPath = args[++i];
    } else if (args[i] == "-h" || args[i] == "--help") {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Usage();
  const Scene* scene = nullptr;
  for (const Scene& candidate : kScenes) {
    if (candidate.name == positional[0]) scene = &candidate;
  }
  if (scene == nullptr) {
    std::fprintf(stderr, "screenshot: no scene called %s\n", positional[0].c_str());
    return Usage();
  }
  try {
    const Font font = LoadFont(fontPath);
    WritePng(Render(Capture(*scene), font), positional[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
