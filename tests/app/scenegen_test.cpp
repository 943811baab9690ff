// The generators' write step (scripts/scenegen): its own Python tests, run
// here so a broken step fails the suite, not only the next generator run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(SceneGen, TheWriteStepsTestsPass) {
  const std::string cmd = std::string("cd '") + CG_SOURCE_DIR +
                          "/scripts' && python3 -m unittest -q scenegen.test_scenegen > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run: cd scripts && python3 -m unittest scenegen.test_scenegen";
}

}  // namespace
