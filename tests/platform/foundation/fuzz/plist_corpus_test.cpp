// Replays the plist fuzz target's seed corpus as a plain test.
#include <gtest/gtest.h>

#include "support/fuzz_corpus.h"

namespace {

TEST(PlistCorpus, EverySeedRunsThroughTheFuzzTarget) { EXPECT_GE(test::replayCorpus(PLIST_FUZZ_CORPUS_DIR), 12); }

}  // namespace
