#include "screens/activation.h"

namespace nuvo {
namespace {

int depth = 0;
constexpr std::uint16_t kScreensSegment = 0x0E1B;
constexpr std::uint16_t kAtActivate = 0x0208;

}  // namespace

void Activate(TextConsole& console, Screen screen) {
  if (depth >= kMaxActivations) throw FatalCondition{"Out of stack space", kScreensSegment, kAtActivate};
  // One running instance of a screen: on the chain from here until it returns
  // (or an end of the program unwinds it).
  struct Activation {
    Activation() { ++depth; }
    ~Activation() { --depth; }
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
  } activation;
  screen(console);
}

int ActivationDepth() { return depth; }

std::string CommandPrompt(TextConsole& console) {
  console.MoveCursor(2, 68);
  console.PrintLine("Command:");
  console.MoveCursor(2, 76);
  return console.ReadLine("");
}

bool Matches(const std::string& command, char letter) {
  const char upper = static_cast<char>(letter - 'a' + 'A');
  return command.size() == 1 && (command[0] == letter || command[0] == upper);
}

void RunRules(TextConsole& console, const std::string& command, std::initializer_list<CommandRule> rules) {
  for (const CommandRule& rule : rules) {
    if (Matches(command, rule.letter)) Activate(console, rule.target);
  }
}

}  // namespace nuvo
