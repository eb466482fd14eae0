// The assertion macro: on in the sanitizer builds, where a broken check aborts with file:line and
// the condition in the log; compiled away in the optimised build, where the condition is not run.
#include <gtest/gtest.h>

#include "platform/foundation/dcheck.h"

namespace dcheck_test {

#if GAME_DCHECK_IS_ON

TEST(DCheck, ABrokenCheckAbortsWithWhereAndWhat) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int tiles = 3;
    EXPECT_DEATH(GAME_DCHECK(tiles == 4), R"(dcheck_test\.cpp:[0-9]+: check failed: tiles == 4)");
    EXPECT_DEATH(GAME_DCHECK_MSG(tiles < 0, "tiles are never negative"),
                 R"(dcheck_test\.cpp:[0-9]+: check failed: tiles < 0 \(tiles are never negative\))");
}

TEST(DCheck, AKeptCheckRunsItsConditionOnce) {
    int evaluated = 0;
    GAME_DCHECK(++evaluated == 1);
    GAME_DCHECK_MSG(++evaluated == 2, "counted");
    EXPECT_EQ(evaluated, 2);
}

#else

TEST(DCheck, TheOptimisedBuildNeverRunsTheCondition) {
    int evaluated = 0;
    GAME_DCHECK(++evaluated == 42);
    GAME_DCHECK_MSG(++evaluated == 42, "not run");
    EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace dcheck_test
