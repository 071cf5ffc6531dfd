// screenshot: runs the program on the headless back end up to a named scene
// and writes the picture it shows there as a PNG, drawn the way a VGA card
// drew it, pixel for pixel as the web page draws it (vga/): the
// VGA's 8 x 16 font, the 16 standard colours.
//
//   screenshot SCENE OUT.png
//
// Scenes: splash, desktop, file-menu, clock, solitaire-dealt, desktop-heart,
// out-of-stack, break; icon-192 and icon-512, the web page's icons: the
// desktop's Main icon with its name, cut from the desktop's picture and
// enlarged pixel by pixel.
//
// The 80 x 30 screens come out at 640 x 480 (8 x 16 cells). The start-up
// notice is drawn in the 80 x 25 start-up text mode and comes out at
// 720 x 400, in the card's 9 x 16 cells.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "headless/headless_backend.h"
#include "console/key.h"
#include "console/reports.h"
#include "console/text_console.h"
#include "vga/vga_picture.h"
#include "desktop/desktop.h"
#include "screens/activation.h"

namespace {

using nuvo::HeadlessBackend;
using nuvo::ScreenState;
using nuvo::VgaPicture;

void WritePng(const VgaPicture& image, const std::string& path) {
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
    palette[i] = png_color{nuvo::kVgaPalette[i][0], nuvo::kVgaPalette[i][1], nuvo::kVgaPalette[i][2]};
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
  int iconSize = 0;  // an icon this many pixels square instead of the whole picture
};

// The chain of activations at its cap: each "i" then "l" (Options, Reload)
// adds two activations to the two of the first desktop, and the "i" after
// 2047 of them finds no room.
void FillTheChain(HeadlessBackend& b) {
  b.modifier();
  for (int i = 0; i < (nuvo::kMaxActivations - 2) / 2; ++i) b.type("i\rl\r");
  b.type("i\r");
}

const std::array<Scene, 10> kScenes{{
    {"splash", "the start-up notice, waiting for a key", [](HeadlessBackend&) {}},
    {"desktop", "the desktop at its prompt (Shift ended the notice)", [](HeadlessBackend& b) { b.modifier(); }},
    {"file-menu", "the File drop-down over the desktop (\"f\")", [](HeadlessBackend& b) { b.type("f\r"); }},
    {"clock", "the running Clock window (\"a\", then \"c\"), a moment after it started",
     [](HeadlessBackend& b) { b.modifier().type("a\r").type("c\r").advanceMs(1500); }},
    {"solitaire-dealt", "the dealt solitaire board (\"g\", \"o\", then \"l\", \"d\")",
     [](HeadlessBackend& b) { b.modifier().type("g\r").type("o\r").type("l\r").type("d\r"); }},
    {"desktop-heart", "the desktop with Alt+3 typed at its prompt (code 3, a heart)",
     [](HeadlessBackend& b) { b.modifier().press(nuvo::Key::AltCode(3)); }},
    {"out-of-stack", "the report at the cap of the chain of activations", FillTheChain},
    {"break", "the break report at the first prompt (Ctrl+Break)", [](HeadlessBackend& b) { b.modifier().ctrlBreak(); }},
    {"icon-192", "the web page's 192-pixel icon: the desktop's Main icon", [](HeadlessBackend& b) { b.modifier(); }, 192},
    {"icon-512", "the web page's 512-pixel icon: the desktop's Main icon", [](HeadlessBackend& b) { b.modifier(); }, 512},
}};

// The desktop's Main icon and its name: the 96 x 96 pixels around them,
// each enlarged to a whole number of pixels, centred on the desktop's grey.
VgaPicture Icon(const VgaPicture& desktop, int size) {
  constexpr int kLeft = 180;
  constexpr int kTop = 216;
  constexpr int kSide = 96;
  const int scale = size / kSide;
  const int margin = (size - kSide * scale) / 2;
  const std::uint8_t grey = desktop.pixels[static_cast<std::size_t>(kTop * desktop.width + kLeft)];
  VgaPicture icon{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), grey)};
  for (int y = 0; y < kSide * scale; ++y) {
    for (int x = 0; x < kSide * scale; ++x) {
      icon.pixels[static_cast<std::size_t>((margin + y) * size + margin + x)] =
          desktop.pixels[static_cast<std::size_t>((kTop + y / scale) * desktop.width + kLeft + x / scale)];
    }
  }
  return icon;
}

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
  std::fprintf(stderr, "usage: screenshot SCENE OUT.png\nscenes:\n");
  for (const Scene& scene : kScenes) {
    std::fprintf(stderr, "  %-16s %.*s\n", std::string(scene.name).c_str(), static_cast<int>(scene.what.size()),
                 scene.what.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") {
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
    const VgaPicture picture = nuvo::DrawPicture(Capture(*scene), nuvo::kVgaFont);
    WritePng(scene->iconSize > 0 ? Icon(picture, scene->iconSize) : picture, positional[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
