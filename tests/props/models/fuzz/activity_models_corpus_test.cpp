// Replays the fuzz target's seed corpus as a plain test, and checks that each activity seed fills
// the class of its own id with a payload.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "props/models/activity_models.h"
#include "support/fuzz_corpus.h"

namespace {

using test::readFileBytes;

TEST(ActivityModelsCorpus, EverySeedRunsThroughTheFuzzTarget) { EXPECT_GE(test::replayCorpus(kFuzzCorpusDir), 15); }

TEST(ActivityModelsCorpus, ActivitySeedsFillTheirOwnClass) {
    // Seeds named "activity_<id>" hold the "data" of that activity's answer.
    int activities = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFuzzCorpusDir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("activity_", 0) != 0) continue;
        SCOPED_TRACE(name);
        const auto answer = plat::parseJson(readFileBytes(entry.path()));
        ASSERT_TRUE(answer.ok());
        const auto model = makeActivityModel(name.substr(9), *answer);
        ASSERT_TRUE(model);
        std::visit([](const auto& m) { EXPECT_TRUE(m && m->menu_info); }, *model);
        ++activities;
    }
    EXPECT_EQ(activities, 17);
}

}  // namespace
