#include "screens/activation.h"

namespace nuvo {
namespace {

constexpr std::uint16_t kScreensSegment = 0x0E1B;
constexpr std::uint16_t kAtActivate = 0x0208;

// A command matches a rule when it is the rule's letter alone, in either case.
bool Matches(const std::string& command, char letter) {
  const char upper = static_cast<char>(letter - 'a' + 'A');
  return command.size() == 1 && (command[0] == letter || command[0] == upper);
}

}  // namespace

void Activate(TextConsole& console, Screen screen) {
  if (console.activationDepth() >= kMaxActivations) {
    throw FatalCondition{"Out of stack space", kScreensSegment, kAtActivate};
  }
  // One running instance of a screen: on the chain from here until it returns
  // (or an end of the program unwinds it).
  struct Activation {
    TextConsole& console;
    explicit Activation(TextConsole& c) : console(c) { console.beginActivation(); }
    ~Activation() { console.endActivation(); }
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
  } activation{console};
  screen(console);
}

int ActivationDepth(const TextConsole& console) { return console.activationDepth(); }

std::string CommandPrompt(TextConsole& console) {
  console.MoveCursor(2, 68);
  console.PrintLine("Command:");
  console.MoveCursor(2, 76);
  return console.ReadLine("");
}

void RunRules(TextConsole& console, const std::string& command, std::initializer_list<CommandRule> rules) {
  for (const CommandRule& rule : rules) {
    if (Matches(command, rule.letter)) Activate(console, rule.target);
  }
}

}  // namespace nuvo
