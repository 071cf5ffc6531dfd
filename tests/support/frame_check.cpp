#include "support/frame_check.h"

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <sstream>
#include <utility>

#include "terminal/output/drawn_cell.h"

namespace nuvo::check {
namespace {

constexpr std::uint8_t kBlock = 219;
constexpr std::uint8_t kShade = 177;
constexpr std::uint8_t kLatin1SmallYDiaeresis = 152;  // CP437 code of what Latin-1 has as 0xFF

Cell RandomCell(const Pick& pick, bool mode12) {
  Cell c;
  switch (pick(6)) {
    case 0: c.ch = ' '; break;
    case 1: c.ch = kBlock; break;
    case 2: c.ch = kShade; break;
    case 3: c.ch = static_cast<std::uint8_t>('A' + pick(26)); break;
    case 4: c.ch = static_cast<std::uint8_t>(pick(256)); break;
    default: c.ch = static_cast<std::uint8_t>(pick(2) == 0 ? ' ' : kBlock); break;
  }
  c.fg = static_cast<std::uint8_t>(pick(16));
  if (!mode12) {
    c.bg = static_cast<std::uint8_t>(pick(4) == 0 ? pick(8) : 0);
    c.blink = pick(8) == 0;
  }
  return c;
}

void RandomRun(ScreenState& s, const Pick& pick) {
  const int row = 1 + pick(s.rows);
  const int col = 1 + pick(kColumns);
  const int length = pick(3) == 0 ? kColumns : 1 + pick(pick(2) == 0 ? 4 : kColumns);
  const Cell c = RandomCell(pick, s.mode == DisplayMode::kMode12);
  for (int i = col; i < col + length && i <= kColumns; ++i) s.at(row, i) = c;
}

void RandomCursor(ScreenState& s, const Pick& pick) {
  s.cursorVisible = pick(3) != 0;
  s.cursorRow = 1 + pick(s.rows);
  s.cursorCol = 1 + pick(kColumns + 1);
  s.insertMode = pick(3) == 0;
}

void SetMode(ScreenState& s, bool mode12) {
  s.mode = mode12 ? DisplayMode::kMode12 : DisplayMode::kStartUp;
  s.rows = mode12 ? kMode12Rows : kStartUpRows;
  for (Cell& c : s.cells) {
    if (mode12) c.bg = 0, c.blink = false;
  }
  s.cursorRow = std::min(s.cursorRow, s.rows);
}

// The picture moved up by whole rows, as the console scrolls, with new rows
// of one cell at the bottom.
void ScrollUp(ScreenState& s, int by, const Pick& pick) {
  for (int r = 1; r + by <= s.rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) s.at(r, c) = s.at(r + by, c);
  }
  const Cell fill = RandomCell(pick, s.mode == DisplayMode::kMode12);
  for (int r = std::max(1, s.rows - by + 1); r <= s.rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) s.at(r, c) = fill;
  }
}

std::string Describe(const VTermColor& c) {
  std::ostringstream o;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    o << "default";
  } else if (VTERM_COLOR_IS_INDEXED(&c)) {
    o << "index " << int(c.indexed.idx);
  } else {
    o << "rgb " << int(c.rgb.red) << "," << int(c.rgb.green) << "," << int(c.rgb.blue);
  }
  return o.str();
}

bool Matches(const VTermColor& got, const TermColour& want, bool defaultWanted, bool foreground) {
  const bool isDefault = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&got) : VTERM_COLOR_IS_DEFAULT_BG(&got);
  if (defaultWanted) return isDefault;
  if (isDefault) return false;
  if (want.rgb) {
    if (!VTERM_COLOR_IS_RGB(&got)) return false;
    const std::uint32_t v = (std::uint32_t{got.rgb.red} << 16) | (std::uint32_t{got.rgb.green} << 8) | got.rgb.blue;
    return v == want.value;
  }
  return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == want.index;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

}  // namespace

ScreenState RandomFrame(const Pick& pick, bool noise) {
  ScreenState s;
  SetMode(s, pick(2) == 0);
  const Cell base = RandomCell(pick, s.mode == DisplayMode::kMode12);
  std::fill(s.cells.begin(), s.cells.end(), base);
  // Now and then noise, every cell its own: stretches by the thousand.
  if (noise && pick(8) == 0) {
    for (Cell& c : s.cells) c = RandomCell(pick, s.mode == DisplayMode::kMode12);
  }
  for (int runs = pick(40); runs > 0; --runs) RandomRun(s, pick);
  for (int cells = pick(60); cells > 0; --cells) {
    s.at(1 + pick(s.rows), 1 + pick(kColumns)) = RandomCell(pick, s.mode == DisplayMode::kMode12);
  }
  // Rows above the picture's last one hold nothing the writer may show.
  for (int r = s.rows + 1; r <= kMode12Rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) s.at(r, c) = Cell{};
  }
  RandomCursor(s, pick);
  return s;
}

ScreenState Mutate(const ScreenState& before, const Pick& pick, bool noise) {
  if (pick(12) == 0) return RandomFrame(pick, noise);
  ScreenState s = before;
  if (pick(10) == 0) SetMode(s, s.mode != DisplayMode::kMode12);
  if (pick(5) == 0) ScrollUp(s, 1 + pick(4), pick);
  for (int edits = 1 + pick(pick(2) == 0 ? 3 : 20); edits > 0; --edits) {
    if (pick(2) == 0) {
      RandomRun(s, pick);
    } else {
      s.at(1 + pick(s.rows), 1 + pick(kColumns)) = RandomCell(pick, s.mode == DisplayMode::kMode12);
    }
  }
  if (pick(3) == 0) RandomCursor(s, pick);
  return s;
}

const std::vector<std::string>& TerminalTypes() {
  static const std::vector<std::string> kTypes = {"xterm-256color", "tmux-256color", "screen",
                                                 "linux",          "xterm-direct",  "rxvt-unicode-256color"};
  return kTypes;
}

bool CapabilitiesOf(const std::string& term, TerminalCapabilities* caps) {
  static std::map<std::string, std::pair<bool, TerminalCapabilities>> cache;
  auto it = cache.find(term);
  if (it == cache.end()) {
    TerminalCapabilities c;
    std::string error;
    const int fd = open("/dev/null", O_WRONLY);
    const bool ok = ReadTerminfo(term, fd, &c, &error);
    if (fd >= 0) close(fd);
    if (c.clearScreen.empty()) c.clearScreen = "\x1b[H\x1b[2J";
    it = cache.emplace(term, std::make_pair(ok, c)).first;
  }
  *caps = it->second.second;
  return it->second.first;
}

struct Terminal::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursorVisible = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool utf8 = true;

  static int OnProp(VTermProp prop, VTermValue* v, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = v->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = v->number;
    return 1;
  }

  Emulator(int rows, int cols, bool u) : utf8(u) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, utf8 ? 1 : 0);
    screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &Emulator::OnProp;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }

  // What a glyph's bytes show on a fresh emulator, by the encoding and the
  // bytes; kept for every terminal of the process.
  std::uint32_t glyph(const std::string& bytes) const {
    static std::map<std::pair<bool, std::string>, std::uint32_t> glyphs;
    const auto key = std::make_pair(utf8, bytes);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    VTerm* scratch = vterm_new(1, 4);
    vterm_set_utf8(scratch, utf8 ? 1 : 0);
    VTermScreen* s = vterm_obtain_screen(scratch);
    vterm_screen_reset(s, 1);
    vterm_input_write(scratch, bytes.data(), bytes.size());
    VTermScreenCell cell{};
    vterm_screen_get_cell(s, VTermPos{0, 0}, &cell);
    vterm_free(scratch);
    return glyphs[key] = cell.chars[0];
  }
};

Terminal::Terminal(const TerminalCapabilities& caps, ColourDepth depth, bool utf8, int rows, int cols, bool latin1)
    : caps_(caps), depth_(depth), utf8_(utf8), latin1_(latin1 && !utf8), rows_(rows), cols_(cols), vt_(std::make_unique<Emulator>(rows, cols, utf8)) {
  shown_.forget(rows, cols);
  // In UTF-8 the alternate character set made ready, as the program's first
  // output does. (Not in Latin-1: here a designated G1 would also draw the
  // upper half of the set.)
  if (utf8) feed(caps.enableAcs);
}

Terminal::~Terminal() = default;

void Terminal::feed(const std::string& bytes) {
  fed_ += bytes;
  vterm_input_write(vt_->vt, bytes.data(), bytes.size());
}

// libvterm drops the byte 0xFF outside UTF-8 (a real Latin-1 terminal shows
// y with diaeresis): the check keeps away from the one code that becomes it.
ScreenState Terminal::showable(const ScreenState& s) const {
  if (!latin1_) return s;
  ScreenState t = s;
  for (Cell& c : t.cells) {
    if (c.ch == kLatin1SmallYDiaeresis) c.ch = 'y';
  }
  return t;
}

std::string Terminal::show(const ScreenState& picture) {
  const ScreenState next = showable(picture);
  const Origin o = PictureOrigin(rows_, cols_);
  FrameSetup setup{caps_, depth_, utf8_, o.row, o.col, latin1_};
  setup.painter = painter_;
  // The writer looks only at the rows whose picture changed, and for the
  // next stretch only where a move cheap enough reaches; comparing every
  // row and looking at every stretch, it must come to the very same bytes.
  ShownFrame whole = shown_;
  setup.compareAll = true;
  setup.searchAll = true;
  const std::string everyRow = WriteFrame(whole, next, setup);
  setup.compareAll = false;
  setup.searchAll = false;
  std::string bytes = WriteFrame(shown_, next, setup);
  if (bytes != everyRow) {
    mismatchOfShortcuts_ = "the bytes " + Escaped(bytes) + " differ from those of every row compared and every stretch " +
                      "looked at, " + Escaped(everyRow);
  }
  feed(bytes);
  return bytes;
}

std::string Terminal::showElsewhere(const ScreenState& picture, int rows, int cols) {
  shown_.forget(rows, cols);
  const Origin o = PictureOrigin(rows, cols);
  FrameSetup setup{caps_, depth_, utf8_, o.row, o.col, latin1_};
  setup.painter = painter_;
  std::string bytes = WriteFrame(shown_, showable(picture), setup);
  shown_.forget(rows_, cols_);
  return bytes;
}

// In UTF-8 an alternate-set character is looked up with the set made ready,
// as in the emulator.
Terminal::Wanted Terminal::wanted(const DrawnCell& d) const {
  if (d.blank) return Wanted{d, 0};
  return Wanted{d, vt_->glyph(d.acs && utf8_ ? caps_.enableAcs + bytesOf(d) : bytesOf(d))};
}

std::string Terminal::bytesOf(const DrawnCell& d) const {
  const std::string text(d.text);
  return d.acs ? caps_.enterAcs + text + caps_.exitAcs : text;
}

// Empty when the emulator's cell shows `want`, whose glyph is `glyph` (not
// looked at for a blank); else what it shows instead. A joined block's
// background is not looked at: the block covers it.
std::string Terminal::cellMismatch(int row, int col, const DrawnCell& want, std::uint32_t glyph) const {
  VTermScreenCell got{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, col - 1}, &got);
  if (got.attrs.reverse || got.attrs.underline || got.attrs.italic) return "stray attribute";
  if (!want.joinedBlock && !Matches(got.bg, want.look.bg, want.defaultBackground, false)) {
    return "background " + Describe(got.bg);
  }
  if (want.blank) {
    if (got.chars[0] != 0 && got.chars[0] != ' ') return "not blank: " + std::to_string(got.chars[0]);
    return {};
  }
  if (got.chars[0] != glyph) return "character " + std::to_string(got.chars[0]) + " for " + Escaped(bytesOf(want));
  if (!Matches(got.fg, want.look.fg, false, true)) return "foreground " + Describe(got.fg);
  if ((got.attrs.bold != 0) != want.look.fg.bold) return "bold";
  if ((got.attrs.blink != 0) != want.look.blink) return "blink";
  return {};
}

// Empty when the emulator's cell shows `want` in either of its forms.
std::string Terminal::wantedMismatch(int row, int col, const Wanted& want) const {
  std::string why = cellMismatch(row, col, want.cell, want.glyph);
  if (why.empty()) return why;
  // The other form of the cell, where it has one, looks the same.
  const std::optional<DrawnCell> other = OtherForm(want.cell, depth_, caps_.blockGlyphJoins && utf8_);
  if (other && cellMismatch(row, col, *other, wanted(*other).glyph).empty()) return {};
  return why;
}

std::string Terminal::cursorMismatch(const ScreenState& expected, int pictureRows) const {
  const Origin o = PictureOrigin(rows_, cols_);
  const bool visible = expected.cursorVisible && expected.cursorRow <= pictureRows;
  if (vt_->cursorVisible != visible) return visible ? "cursor hidden" : "cursor shown";
  if (!visible) return {};
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  const int row = expected.cursorRow + o.row, col = expected.shownCursorCol() + o.col;
  if (pos.row + 1 != row || pos.col + 1 != col) {
    return "cursor at " + std::to_string(pos.row + 1) + "," + std::to_string(pos.col + 1) + ", not " +
           std::to_string(row) + "," + std::to_string(col);
  }
  if (!caps_.blockCursor.empty()) {
    const bool block = (expected.mode == DisplayMode::kMode12) != expected.insertMode;
    const int shape = block ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    if (vt_->cursorShape != shape) return "cursor shape " + std::to_string(vt_->cursorShape);
  }
  return {};
}

std::string Terminal::mismatch(const ScreenState& picture) const {
  if (!mismatchOfShortcuts_.empty()) return mismatchOfShortcuts_;
  const ScreenState expected = showable(picture);
  const Origin o = PictureOrigin(rows_, cols_);
  const int pictureRows = std::min(expected.rows, rows_ - o.row);
  // Each distinct cell of the picture drawn once, with its glyph.
  std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, bool>, Wanted> drawn;
  const Wanted black = wanted(BlackCell(depth_));
  const Wanted* last = nullptr;
  Cell lastCell;
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= cols_; ++c) {
      const int pr = r - o.row, pc = c - o.col;
      const bool inside = pr >= 1 && pr <= pictureRows && pc >= 1 && pc <= kColumns;
      const Wanted* want = &black;
      if (inside) {
        const Cell& m = expected.at(pr, pc);
        if (last == nullptr || !(m == lastCell)) {
          auto [it, added] = drawn.try_emplace({m.ch, m.fg, m.bg, m.blink});
          if (added) it->second = wanted(DrawCell(m, depth_, utf8_, caps_, latin1_));
          last = &it->second;
          lastCell = m;
        }
        want = last;
      }
      const std::string why = wantedMismatch(r, c, *want);
      if (why.empty()) continue;
      return "row " + std::to_string(r) + " col " + std::to_string(c) + " (picture " + std::to_string(pr) + "," +
             std::to_string(pc) + "): " + why;
    }
  }
  std::string why = cursorMismatch(expected, pictureRows);
  if (!why.empty()) return why;
  return penMismatch();
}

// libvterm tells no one whether its cursor waits to wrap. Only in the last
// column can it; there a copy of the emulator (a new one, given every byte
// this one was) is given one more character: waiting, the cursor wraps and
// the character goes to column 1, else it goes where the cursor stands and
// the cursor stays.
bool Terminal::emulatorWaitsToWrap() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  if (pos.col != cols_ - 1) return false;
  const Emulator copy(rows_, cols_, utf8_);
  vterm_input_write(copy.vt, fed_.data(), fed_.size());
  vterm_input_write(copy.vt, "x", 1);
  VTermPos after{};
  vterm_state_get_cursorpos(vterm_obtain_state(copy.vt), &after);
  return after.col != cols_ - 1;
}

// The writer's idea of the cursor, where it has one, against the emulator's:
// a move it plans from there lands where it thinks only if both agree.
std::string Terminal::penMismatch() const {
  if (shown_.cursorRow == 0) return {};
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  const bool waits = emulatorWaitsToWrap();
  if (pos.row + 1 == shown_.cursorRow && pos.col + 1 == shown_.cursorCol && waits == shown_.pendingWrap) return {};
  const auto said = [](int row, int col, bool wrap) {
    return std::to_string(row) + "," + std::to_string(col) + (wrap ? " waiting to wrap" : "");
  };
  return "the writer has the cursor at " + said(shown_.cursorRow, shown_.cursorCol, shown_.pendingWrap) +
         ", the emulator at " + said(pos.row + 1, pos.col + 1, waits);
}

}  // namespace nuvo::check
