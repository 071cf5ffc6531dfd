// The tests' own terminfo entries, compiled into the build tree, are found
// before the system's whether the suite runs under ctest (which sets
// TERMINFO_DIRS itself) or as ./build/nuvo_tests alone. A value already set
// is kept.
#include <cstdlib>

namespace {

#ifdef NUVO_TEST_TERMINFO  // not in the WebAssembly build, which reads no terminfo
const bool kTestTerminfoFirst = [] {
  setenv("TERMINFO_DIRS", NUVO_TEST_TERMINFO, 0);
  return true;
}();
#endif

}  // namespace
