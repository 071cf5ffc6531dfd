// The keys of real terminfo entries: every key string an entry Debian ships
// defines arrives as its PC key, as the terminal sends it in keypad transmit
// mode and, where the entry says that mode differs, as it sends it without.
// The entry is read twice: by the program's reader, and here from infocmp's
// listing, so that a key the reader misses or mangles shows.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/terminfo_entry.h"
#include "terminal/input/key_decoder.h"
#include "terminal/session/terminfo.h"

namespace nuvo {
namespace {

using Micros = KeyDecoder::Micros;

// A terminfo string value as infocmp writes it, in bytes.
std::string Unescape(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '^' && i + 1 < v.size()) {
      const char n = v[++i];
      out.push_back(n == '?' ? '\x7f' : static_cast<char>(n & 0x1f));
    } else if (c == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      switch (n) {
        case 'E': case 'e': out.push_back('\x1b'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 's': out.push_back(' '); break;
        case 'l': out.push_back('\n'); break;
        default:
          if (n >= '0' && n <= '7') {
            int value = 0;
            std::size_t k = i;
            for (; k < v.size() && k < i + 3 && v[k] >= '0' && v[k] <= '7'; ++k) value = value * 8 + (v[k] - '0');
            i = k - 1;
            out.push_back(value == 0 ? '\x80' : static_cast<char>(value));
          } else {
            out.push_back(n);  // \\ \^ \, \:
          }
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The string capabilities of an entry, by infocmp (extended names too).
std::optional<std::map<std::string, std::string>> Listed(const std::string& term) {
  const std::string command = "infocmp -1 -x -q '" + term + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::map<std::string, std::string> caps;
  std::array<char, 4096> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
    std::string l(line.data());
    if (l.empty() || (l[0] != '\t' && l[0] != ' ')) continue;
    l = l.substr(l.find_first_not_of(" \t"));
    while (!l.empty() && (l.back() == '\n' || l.back() == ',')) l.pop_back();
    const std::size_t eq = l.find('=');
    if (eq == std::string::npos) continue;
    caps[l.substr(0, eq)] = Unescape(l.substr(eq + 1));
  }
  if (caps.empty()) return std::nullopt;
  return caps;
}

// The PC keys of the key capabilities, as terminfo names them: Shift is the
// plain key but for F1-F12; the extended names' numbers are 1 + Shift (1),
// Alt (2), Ctrl (4), and Ctrl wins over Alt, as on the PC.
struct Named {
  const char* plain;
  const char* stem;
  std::uint8_t key, ctrl, alt;
};

constexpr std::array<Named, 10> kNamed{{
    {"kcuu1", "kUP", scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {"kcud1", "kDN", scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {"kcub1", "kLFT", scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {"kcuf1", "kRIT", scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {"khome", "kHOM", scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {"kend", "kEND", scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {"kich1", "kIC", scan::kInsert, scan::kCtrlInsert, scan::kAltInsert},
    {"kdch1", "kDC", scan::kDelete, scan::kCtrlDelete, scan::kAltDelete},
    {"kpp", "kPRV", scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp},
    {"knp", "kNXT", scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown},
}};

std::map<std::string, Key> ExpectedKeys() {
  std::map<std::string, Key> keys;
  for (const Named& n : kNamed) {
    keys[n.plain] = Key::Extended(n.key);
    keys[n.stem] = Key::Extended(n.key);
    for (int p = 3; p <= 8; ++p) {
      const int bits = p - 1;
      keys[std::string(n.stem) + std::to_string(p)] = Key::Extended((bits & 4) != 0 ? n.ctrl : (bits & 2) != 0 ? n.alt : n.key);
    }
  }
  const std::array<std::uint8_t, 12> f{scan::kF1, 60, 61, 62, 63, 64, 65, 66, 67, scan::kF10, scan::kF11, scan::kF12};
  for (int i = 0; i < 12; ++i) keys["kf" + std::to_string(i + 1)] = Key::Extended(f[static_cast<std::size_t>(i)]);
  keys["kcbt"] = Key::Extended(scan::kShiftTab);
  keys["kent"] = Key::Char(code::kEnter);
  for (const auto& [name, c] : std::map<std::string, char>{{"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'},
                                                          {"kpDIV", '/'}, {"kpDOT", '.'}, {"kpCMA", ','},
                                                          {"kpZRO", '0'}}) {
    keys[name] = Key::Char(static_cast<std::uint8_t>(c));
  }
  for (char d = '1'; d <= '9'; ++d) keys[std::string("kp") + d] = Key::Char(static_cast<std::uint8_t>(d));
  return keys;
}

std::string Show(const std::vector<DecodedInput>& v) {
  std::string s;
  for (const auto& d : v) {
    if (d.type != DecodedInput::Type::kEvent) {
      s += "other ";
    } else if (d.event.key.extended()) {
      s += "x" + std::to_string(d.event.key.scan) + " ";
    } else {
      s += "c" + std::to_string(d.event.key.code) + " ";
    }
  }
  return s;
}

std::string Decode(const std::vector<KeyString>& keys, const std::string& bytes) {
  KeyDecoder d;
  d.setKeyStrings(keys);
  d.feed(bytes, Micros{1000});
  d.advance(Micros{10'000'000});
  std::vector<DecodedInput> out;
  while (auto e = d.next()) out.push_back(*e);
  return Show(out);
}

std::string ShowKey(Key k) { return Show({DecodedInput::Event(InputEvent::Pressed(k))}); }

// The entry's key as the terminal sends it outside keypad transmit mode:
// an SS3 cursor key, Home or End is CSI with the same final byte.
std::optional<std::string> WithoutKeypadTransmit(const std::string& bytes) {
  if (bytes.size() == 3 && bytes.compare(0, 2, "\x1bO") == 0 && std::string_view("ABCDHF").find(bytes[2]) != std::string_view::npos) {
    return "\x1b[" + bytes.substr(2);
  }
  return std::nullopt;
}

// A key no modifier makes: the plain form of a named key, a function key
// alone, a keypad key.
bool IsPlain(const std::string& name) {
  if (name.compare(0, 2, "kf") == 0 || name.compare(0, 2, "kp") == 0 || name == "kent") return true;
  for (const Named& n : kNamed) {
    if (name == n.plain || name == n.stem) return true;  // Shift with a cursor key is the key on the PC
  }
  return false;
}

// Every key string of the entry arrives as its key; where two keys share
// bytes (two of the entry's strings, or one and a plain key's string as the
// terminal sends it without keypad transmit), the plain key.
void CheckEntryKeys(const std::string& term) {
  const auto listed = Listed(term);
  ASSERT_TRUE(listed) << "infocmp does not know " << term << " (ncurses-base and ncurses-term hold it)";
  TerminalCapabilities caps;
  std::string error;
  ASSERT_TRUE(ReadTerminfo(term, -1, &caps, &error)) << error;
  EXPECT_EQ(caps.keypadTransmit, listed->count("smkx") ? listed->at("smkx") : "");
  EXPECT_EQ(caps.keypadLocal, listed->count("rmkx") ? listed->at("rmkx") : "");
  EXPECT_EQ(caps.reportsMouse, listed->count("kmous") == 1);
  const std::map<std::string, Key> expected = ExpectedKeys();
  std::map<std::string, Key> plainBytes;  // the bytes of a plain key, as sent with keypad transmit and without
  for (const auto& [name, key] : expected) {
    const auto it = listed->find(name);
    if (it == listed->end() || it->second.empty() || !IsPlain(name)) continue;
    plainBytes.emplace(it->second, key);
    if (const auto plain = WithoutKeypadTransmit(it->second); plain && !caps.keypadTransmit.empty()) {
      plainBytes.emplace(*plain, key);
    }
  }
  int checked = 0;
  for (const auto& [name, named] : expected) {
    const auto it = listed->find(name);
    if (it == listed->end() || it->second.empty()) continue;
    const std::string& bytes = it->second;
    const auto shared = plainBytes.find(bytes);
    const Key key = !IsPlain(name) && shared != plainBytes.end() ? shared->second : named;
    EXPECT_EQ(Decode(caps.keys, bytes), ShowKey(key)) << term << " " << name << " " << ::testing::PrintToString(bytes);
    ++checked;
    if (const auto plain = WithoutKeypadTransmit(bytes); plain && !caps.keypadTransmit.empty()) {
      EXPECT_EQ(Decode(caps.keys, *plain), ShowKey(key))
          << term << " " << name << " without keypad transmit " << ::testing::PrintToString(*plain);
    }
  }
  EXPECT_GE(checked, 12) << "the entry lists its cursor and function keys";
}

// Points TERMINFO at a directory while it lives.
class TerminfoDirectory {
 public:
  explicit TerminfoDirectory(const std::string& directory) {
    const char* before = std::getenv("TERMINFO");
    had_ = before != nullptr;
    if (had_) saved_ = before;
    setenv("TERMINFO", directory.c_str(), 1);
  }
  ~TerminfoDirectory() {
    if (had_) {
      setenv("TERMINFO", saved_.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
  }
  TerminfoDirectory(const TerminfoDirectory&) = delete;
  TerminfoDirectory& operator=(const TerminfoDirectory&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

class EntryKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(EntryKeys, EveryKeyStringDecodesToItsPcKey) { CheckEntryKeys(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Debian, EntryKeys,
                         ::testing::Values("st-256color", "rxvt-unicode-256color", "rxvt-unicode", "linux", "screen",
                                           "screen-256color", "tmux-256color", "xterm", "xterm-256color", "putty",
                                           "konsole", "vte-256color", "gnome-256color", "Eterm", "mlterm", "alacritty"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string name;
                           for (const char c : std::string(p.param)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The putty entry as Debian 13's ncurses 6.5 gives it (as Debian 12's 6.4
// but for Ctrl with the arrows, named by the bytes of the plain arrows
// without keypad transmit), and entries made to share bytes between two
// keys: the plain key wins, on both releases.
TEST(EntryKeys, WhereTwoKeysShareBytesThePlainKeyWins) {
  const testing::TerminfoEntries entries(
      "nuvo-putty-6.5|putty as ncurses 6.5 describes it,\n"
      "\tkLFT5=\\E[D, kRIT5=\\E[C, kUP5=\\E[A, kDN5=\\E[B, use=putty,\n"
      "nuvo-shared-keys|two of its keys with the same bytes,\n"
      "\tkDC5=\\E[3~, kHOM3=\\E[1~, kIC3=\\E[2~, kEND5=\\E[1;3F, kend=\\E[1;3F, kLFT5=\\Eb, use=xterm-256color,\n");
  if (!entries.ok()) GTEST_SKIP() << "tic could not compile the test entries";
  const TerminfoDirectory directory(entries.directory());
  {
    SCOPED_TRACE("the table of every key of putty as 6.5 gives it");
    CheckEntryKeys("nuvo-putty-6.5");
  }
  TerminalCapabilities caps;
  std::string error;
  ASSERT_TRUE(ReadTerminfo("nuvo-putty-6.5", -1, &caps, &error)) << error;
  struct Row {
    const char* name;
    std::string bytes;
    Key key;
  };
  const Row putty[] = {
      {"Left without keypad transmit, Ctrl+Left by the entry", "\x1b[D", Key::Extended(scan::kLeft)},
      {"Up likewise", "\x1b[A", Key::Extended(scan::kUp)},
      {"Left in keypad transmit mode", "\x1bOD", Key::Extended(scan::kLeft)},
      {"Ctrl+Left in xterm's form, which the entry does not name", "\x1b[1;5D", Key::Extended(scan::kCtrlLeft)},
  };
  for (const Row& r : putty) {
    EXPECT_EQ(Decode(caps.keys, r.bytes), ShowKey(r.key)) << r.name;
  }
  ASSERT_TRUE(ReadTerminfo("nuvo-shared-keys", -1, &caps, &error)) << error;
  const Row shared[] = {
      {"Delete over the entry's Ctrl+Delete with its bytes", "\x1b[3~", Key::Extended(scan::kDelete)},
      {"Home over Alt+Home", "\x1b[1~", Key::Extended(scan::kHome)},
      {"Insert over Alt+Insert", "\x1b[2~", Key::Extended(scan::kInsert)},
      {"the entry's End over its Ctrl+End with the same bytes", "\x1b[1;3F", Key::Extended(scan::kEnd)},
      {"two keys with modifiers: the entry's over the table's Alt+B", "\x1b" "b", Key::Extended(scan::kCtrlLeft)},
  };
  for (const Row& r : shared) {
    EXPECT_EQ(Decode(caps.keys, r.bytes), ShowKey(r.key)) << r.name;
  }
}

// An entry whose keys the decoder's own table reads otherwise: the entry's
// reading wins, and keys it does not name keep the table's.
TEST(EntryKeys, TheEntrysStringsWinOverTheBuiltInTable) {
  const testing::TerminfoEntries entries(
      "nuvo-odd-keys|keys unlike xterm's,\n"
      "\tkdch1=\\E[P, kich1=\\E[4h, kend=\\E[4~, khome=\\EOw, kcuu1=\\EA, kf1=\\E[[Z, kcbt=\\E^I, use=xterm-256color,\n");
  if (!entries.ok()) GTEST_SKIP() << "tic could not compile the test entry";
  const char* before = std::getenv("TERMINFO");
  const std::string saved = before ? before : "";
  setenv("TERMINFO", entries.directory().c_str(), 1);
  TerminalCapabilities caps;
  std::string error;
  const bool read = ReadTerminfo("nuvo-odd-keys", -1, &caps, &error);
  if (before) {
    setenv("TERMINFO", saved.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
  ASSERT_TRUE(read) << error;
  const std::vector<std::pair<std::string, Key>> cases{
      {"\x1b[P", Key::Extended(scan::kDelete)},   // F1 by the table
      {"\x1b[4h", Key::Extended(scan::kInsert)},  // nothing by the table
      {"\x1b[4~", Key::Extended(scan::kEnd)},
      {"\x1bOw", Key::Extended(scan::kHome)},     // keypad 7 by the table
      {"\x1b" "A", Key::Extended(scan::kUp)},     // Alt+A by the table
      {"\x1b[[Z", Key::Extended(scan::kF1)},
      {"\x1b\t", Key::Extended(scan::kShiftTab)},
      {"\x1b[Q", Key::Extended(scan::FunctionKey(scan::kF1, 2))},  // not the entry's: the table's F2
      {"\x1b" "a", Key::Extended(scan::kAltA)},
  };
  for (const auto& [bytes, key] : cases) {
    EXPECT_EQ(Decode(caps.keys, bytes), ShowKey(key)) << ::testing::PrintToString(bytes);
  }
  // With the keyboard protocol the terminal says what each key is.
  KeyDecoder d;
  d.setKeyStrings(caps.keys);
  d.setKeyboardProtocol(true);
  d.feed("\x1b[P", Micros{0});
  const auto e = d.next();
  ASSERT_TRUE(e);
  EXPECT_EQ(Show({*e}), ShowKey(Key::Extended(scan::kF1)));
}

}  // namespace
}  // namespace nuvo
