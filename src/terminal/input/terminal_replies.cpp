#include "terminal/input/terminal_replies.h"

#include <algorithm>
#include <array>

#include "terminal/input/sequence_fields.h"

namespace nuvo {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text that hex digits spell, or nothing when they are not pairs of hex digits.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// XTGETTCAP's answer "1+r<hex name>=<hex value>[;...]": the number of colours.
std::optional<int> ColoursOfCapabilityReply(std::string_view body) {
  if (body.substr(0, 3) != "1+r") return std::nullopt;
  body.remove_prefix(3);
  while (!body.empty()) {
    const std::size_t end = std::min(body.find(';'), body.size());
    const std::string_view item = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const auto name = FromHex(item.substr(0, eq));
    const auto value = FromHex(item.substr(eq + 1));
    if (!name || !value || (*name != "Co" && *name != "colors")) continue;
    if (const auto n = Number(*value)) return n;
  }
  return std::nullopt;
}

// DECRQSS's answer for the cursor shape "1$r<Ps> q": Ps (none is 0).
std::optional<int> CursorShapeOfReply(std::string_view body) {
  if (body.substr(0, 3) != "1$r" || body.size() < 5 || body.substr(body.size() - 2) != " q") return std::nullopt;
  const std::string_view digits = body.substr(3, body.size() - 5);
  if (digits.empty()) return 0;
  return Number(digits);
}

// OSC 4's answer "4;<index>;<colour>": the index of the entry the terminal has.
std::optional<int> PaletteEntryOfReply(std::string_view body) {
  if (body.substr(0, 2) != "4;") return std::nullopt;
  body.remove_prefix(2);
  const std::size_t semi = body.find(';');
  if (semi == std::string_view::npos || semi + 1 >= body.size() || body.substr(semi + 1) == "?") return std::nullopt;
  return Number(body.substr(0, semi));
}

}  // namespace

const char* ReplyKindName(TerminalReply::Kind kind) {
  using Kind = TerminalReply::Kind;
  // No default: a kind added without a name fails the build (-Wswitch).
  switch (kind) {
    case Kind::kColours: return "colours";
    case Kind::kPaletteEntry: return "entry";
    case Kind::kDeviceAttributes: return "attributes";
    case Kind::kKeyboardFlags: return "flags";
    case Kind::kModeReport: return "mode";
    case Kind::kTerminalName: return "name";
    case Kind::kSecondaryAttributes: return "secondary";
    case Kind::kCursorShape: return "shape";
  }
  return "?";
}

std::optional<TerminalReply> ReplyOfCsi(std::string_view seq, unsigned char f) {
  using Kind = TerminalReply::Kind;
  if (seq.empty()) return std::nullopt;
  const char lead = seq[0];
  std::string_view body = seq.substr(1);
  if (f == 'c' && AllOf(body, "0123456789;")) {
    if (lead == '?') return TerminalReply{.kind = Kind::kDeviceAttributes};
    if (lead == '>') {  // CSI > Pp ; Pv ; Pc c
      const Fields p = ParseFields(body);
      return TerminalReply{.kind = Kind::kSecondaryAttributes, .value = p[0][0], .mode = FieldValue(p, 1, 0, 0)};
    }
  }
  if (lead != '?') return std::nullopt;
  if (f == 'u' && AllOf(body, "0123456789")) {  // CSI ? flags u
    if (body.empty()) return TerminalReply{.kind = Kind::kKeyboardFlags};
    if (const auto flags = Number(body)) return TerminalReply{.kind = Kind::kKeyboardFlags, .value = *flags};
    return std::nullopt;
  }
  if (f == 'y' && body.size() > 1 && body.back() == '$') {  // CSI ? mode ; state $ y
    body.remove_suffix(1);
    const std::size_t semi = body.find(';');
    if (semi == std::string_view::npos) return std::nullopt;
    const auto mode = Number(body.substr(0, semi));
    const auto state = Number(body.substr(semi + 1));
    if (mode && state && *state <= 4) return TerminalReply{.kind = Kind::kModeReport, .value = *state, .mode = *mode};
  }
  return std::nullopt;
}

// How the bodies of the device control strings that answer our queries
// begin: XTGETTCAP (found or not), XTVERSION, DECRQSS (valid or not).
constexpr std::array<std::string_view, 5> kDcsReplies{"1+r", "0+r", ">|", "1$r", "0$r"};

DcsShape ShapeOfDcs(std::string_view begun) {
  DcsShape shape = DcsShape::kNot;
  for (const std::string_view r : kDcsReplies) {
    if (begun == r) return DcsShape::kReply;
    if (r.substr(0, begun.size()) == begun) shape = DcsShape::kMaybe;
  }
  return shape;
}

bool OscBeginsReply(std::string_view begun) { return begun == "4;"; }  // a palette entry's answer

std::optional<TerminalReply> ReplyOfString(std::string_view body, bool osc) {
  using Kind = TerminalReply::Kind;
  if (osc) {
    if (const auto entry = PaletteEntryOfReply(body)) return TerminalReply{.kind = Kind::kPaletteEntry, .value = *entry};
  } else if (body.substr(0, 2) == ">|") {
    return TerminalReply{.kind = Kind::kTerminalName, .text = std::string(body.substr(2))};
  } else if (const auto colours = ColoursOfCapabilityReply(body)) {
    return TerminalReply{.kind = Kind::kColours, .value = *colours};
  } else if (const auto shape = CursorShapeOfReply(body)) {
    return TerminalReply{.kind = Kind::kCursorShape, .value = *shape};
  }
  return std::nullopt;
}

}  // namespace nuvo
