// Contract failures end the process; their tests are death tests. The
// threadsafe style re-executes the test binary, so death tests stay correct
// while other tests of this executable have started threads. The flag is set
// from a test environment: at static initialisation gtest's own flag may not
// be constructed yet.
#include <gtest/gtest.h>

namespace {

class ThreadsafeDeathTests : public testing::Environment {
public:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[maybe_unused]] testing::Environment* const threadsafe_death_tests =
    testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

}  // namespace
