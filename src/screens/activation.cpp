#include "screens/activation.h"

#include <cstddef>
#include <utility>
#include <vector>

// What one activation costs on the stack in the deepest chain there is
// (Options then Reload, again and again: the desktop, the menu and the rule
// list between them), measured per activation at about 730 bytes in an
// optimised build, 960 unoptimised and 1,600 with AddressSanitizer, and
// taken here at about twice that.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVO_STACK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(NUVO_STACK_ADDRESS_SANITIZER)
#define NUVO_STACK_PER_ACTIVATION 3072
#elif defined(__OPTIMIZE__)
#define NUVO_STACK_PER_ACTIVATION 1536
#else
#define NUVO_STACK_PER_ACTIVATION 2048
#endif

namespace nuvo {
namespace {

constexpr std::uint16_t kScreensSegment = 0x0E1B;
constexpr std::uint16_t kAtActivate = 0x0208;
constexpr std::uint64_t kStackPerActivation = NUVO_STACK_PER_ACTIVATION;

// A command matches a rule when it is the rule's letter alone, in either case.
bool Matches(const std::string& command, char letter) {
  const char upper = static_cast<char>(letter - 'a' + 'A');
  return command.size() == 1 && (command[0] == letter || command[0] == upper);
}

}  // namespace

std::uint64_t StackPerActivation() { return kStackPerActivation; }

int ActivationCapForStack(std::optional<std::uint64_t> stackBytes) {
  if (!stackBytes) return kMaxActivations;
  if (*stackBytes <= kStackReserve + kStackPerActivation) return 1;
  const std::uint64_t fits = (*stackBytes - kStackReserve) / kStackPerActivation;
  return fits >= static_cast<std::uint64_t>(kMaxActivations) ? kMaxActivations : static_cast<int>(fits);
}

namespace {

[[noreturn]] void OutOfStack() { throw FatalCondition{"Out of stack space", kScreensSegment, kAtActivate}; }

// One running instance of a screen on `chain`: on it from here until the
// screen returns (or an end of the program unwinds it). Inlined, so that a
// rule's activation puts no frame between one screen and the next: in the
// browser the deepest chain's frames share one fixed stack.
[[gnu::always_inline]] inline void RunOnChain(ActivationChain& chain, TextConsole& console, Screen screen) {
  if (chain.full()) OutOfStack();
  const ActivationChain::Link link(chain);
  screen(console);
}

}  // namespace

void Activate(TextConsole& console, Screen screen) {
  if (ActivationChain* chain = ActivationChain::Of(console)) {
    RunOnChain(*chain, console, screen);
    return;
  }
  // The console has no chain: one for as long as this activation runs.
  ActivationChain own(console);
  RunOnChain(own, console, screen);
}

int ActivationDepth(const TextConsole& console) {
  const ActivationChain* chain = ActivationChain::Of(console);
  return chain == nullptr ? 0 : chain->depth();
}

std::string CommandPrompt(TextConsole& console) {
  console.MoveCursor(2, 68);
  console.PrintLine("Command:");
  console.MoveCursor(2, 76);
  return console.ReadLine("");
}

std::string CommandPrompt(TextConsole& console, std::string_view letters) {
  std::vector<PointerItem> items;
  for (const PointerItem& item : console.markedItems()) {
    if (letters.find(item.letter) != std::string_view::npos) items.push_back(item);
  }
  // Into reading order, items at the same place in the order they were
  // marked: an insertion sort, as a screen marks a few dozen at most.
  const auto readsBefore = [](const PointerItem& a, const PointerItem& b) {
    return a.row != b.row ? a.row < b.row : a.firstCol < b.firstCol;
  };
  for (std::size_t i = 1; i < items.size(); ++i) {
    for (std::size_t j = i; j > 0 && readsBefore(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
  }
  console.offerItems(std::move(items));
  // Offered while the line is read, and no longer, however the read ends.
  struct Withdraw {
    TextConsole& console;
    ~Withdraw() {
      console.offerItems({});
      console.clearMarks();
    }
  } withdraw{console};
  return CommandPrompt(console);
}

void RunRules(TextConsole& console, const std::string& command, std::initializer_list<CommandRule> rules) {
  for (const CommandRule& rule : rules) {
    if (!Matches(command, rule.letter)) continue;
    if (ActivationChain* chain = ActivationChain::Of(console)) {
      RunOnChain(*chain, console, rule.target);
    } else {
      Activate(console, rule.target);
    }
  }
}

std::string PromptForRules(TextConsole& console, std::initializer_list<CommandRule> rules) {
  std::string letters;
  for (const CommandRule& rule : rules) letters += rule.letter;
  return CommandPrompt(console, letters);
}

}  // namespace nuvo
