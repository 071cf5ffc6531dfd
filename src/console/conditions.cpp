#include "console/conditions.h"

namespace nuvo {
namespace {

// The segment shown for every failure of the console and its value services.
constexpr std::uint16_t kConsoleSegment = 0x0D3C;

}  // namespace

void IllegalFunctionCall(std::uint16_t offset) {
  throw FatalCondition{"Illegal function call", kConsoleSegment, offset};
}

}  // namespace nuvo
