// Replays the channel replies fuzz target's seed corpus as a plain test.
#include <gtest/gtest.h>

#include "support/fuzz_corpus.h"

namespace {

TEST(ChannelRepliesCorpus, EverySeedRunsThroughTheFuzzTarget) { EXPECT_GE(test::replayCorpus(kFuzzCorpusDir), 15); }

}  // namespace
