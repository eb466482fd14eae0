// Replays the fuzz target's seed corpus as a plain test, and checks that each activity seed fills
// the class of its own id with a payload.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "props/models/activity_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ActivityModelsCorpus, EverySeedRunsThroughTheFuzzTarget) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PROPS_MODELS_FUZZ_CORPUS_DIR)) {
        const std::string bytes = readFile(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 15);
}

TEST(ActivityModelsCorpus, ActivitySeedsFillTheirOwnClass) {
    // Seeds named "activity_<id>" hold the "data" of that activity's answer.
    int activities = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PROPS_MODELS_FUZZ_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("activity_", 0) != 0) continue;
        SCOPED_TRACE(name);
        const auto answer = plat::parseJson(readFile(entry.path()));
        ASSERT_TRUE(answer.ok());
        const auto model = makeActivityModel(name.substr(9), *answer);
        ASSERT_TRUE(model);
        std::visit([](const auto& m) { EXPECT_TRUE(m && m->menu_info); }, *model);
        ++activities;
    }
    EXPECT_EQ(activities, 17);
}

}  // namespace
