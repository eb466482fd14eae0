// Replays the form and query builders' fuzz target's seed corpus as a plain test.
#include <gtest/gtest.h>

#include "support/fuzz_corpus.h"

namespace {

TEST(FormCorpus, EverySeedRunsThroughTheFuzzTarget) { EXPECT_GE(test::replayCorpus(kFuzzCorpusDir), 8); }

}  // namespace
