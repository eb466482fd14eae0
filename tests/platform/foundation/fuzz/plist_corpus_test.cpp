// Replays the plist fuzz target's seed corpus as a plain test.
#include <gtest/gtest.h>

#include "support/fuzz_corpus.h"

namespace {

TEST(PlistCorpus, EverySeedRunsThroughTheFuzzTarget) { EXPECT_GE(test::replayCorpus(kFuzzCorpusDir), 12); }

}  // namespace
