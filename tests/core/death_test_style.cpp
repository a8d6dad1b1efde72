// Contract failures end the process; their tests are death tests. The
// threadsafe style re-executes the test binary, so death tests stay correct
// while other tests of this executable have started threads.
#include <gtest/gtest.h>

namespace {
const bool threadsafe_death_tests = [] {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return true;
}();
}  // namespace
