/*
 * Checks the random helpers by drawing many values and testing their range, spread and format. The
 * bounds are wide enough that a sound generator practically never fails them.
 */
#include "platform/foundation/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>
#include <string>

namespace random_test {

TEST(Random, UniformStaysInRangeWithoutBias) {
    // Bounds 0 and 1 both give 0, so callers need no special case for an empty range.
    EXPECT_EQ(plat::randomUniform(0), 0u);
    EXPECT_EQ(plat::randomUniform(1), 0u);
    std::array<int, 3> buckets{};
    for (int i = 0; i < 30000; ++i) {
        const auto r = plat::randomUniform(3);
        // This must be fatal, because r indexes the three buckets on the next line.
        ASSERT_LT(r, 3u);
        ++buckets[r];
    }
    // Six standard deviations either side: a failure means a biased generator, not bad luck.
    for (int count : buckets) {
        // With 30000 draws over three values the expected count is 10000 and the standard
        // deviation about 82.
        EXPECT_GT(count, 10000 - 500);
        EXPECT_LT(count, 10000 + 500);
    }
    // The five-digit nonce range the signatures use.
    for (int i = 0; i < 1000; ++i) {
        const auto nonce = plat::randomUniform(90000) + 10000;
        ASSERT_GE(nonce, 10000u);
        ASSERT_LE(nonce, 99999u);
    }
}

TEST(Random, ThirtyTwoBitValuesAndBytesVary) {
    std::set<std::uint32_t> seen;
    bool highBit = false;
    for (int i = 0; i < 1000; ++i) {
        const auto v = plat::random32();
        seen.insert(v);
        highBit = highBit || (v >> 31) != 0;
    }
    EXPECT_GT(seen.size(), 990u);
    // A generator giving only 31 bits would never set the top bit.
    EXPECT_TRUE(highBit);

    // Both arrays start as zeros, so a call that filled nothing would leave them equal and fail.
    std::array<std::uint8_t, 64> a{}, b{};
    plat::randomBytes(a);
    plat::randomBytes(b);
    EXPECT_NE(a, b);
}

TEST(Random, UuidTextsAreVersion4UpperCaseAndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string u = plat::randomUUIDString();
        ASSERT_EQ(u.size(), 36u);
        for (std::size_t p = 0; p < u.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23) {
                ASSERT_EQ(u[p], '-') << u;
            } else {
                ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(u[p])) &&
                            !std::islower(static_cast<unsigned char>(u[p])))
                    << u;
            }
        }
        EXPECT_EQ(u[14], '4') << u;
        // The variant's two top bits are 10, which leaves only 8, 9, A or B for this digit.
        EXPECT_NE(std::string("89AB").find(u[19]), std::string::npos) << u;
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace random_test
