// Replays the fuzz target's seed corpus as a plain test, and checks what the seeds (written by
// an independent coder) decode to.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "account/core/decode_gzip_base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

AccountScrambleTable resourceTable() {
    auto document = plat::parseJson(readFile(ACCOUNT_SETTINGS_FILE));
    EXPECT_TRUE(document.ok());
    auto table = AccountScrambleTable::fromJson((*document)["scrambleTable"]);
    EXPECT_TRUE(table.ok());
    return table.ok() ? table.value() : AccountScrambleTable{};
}

TEST(ReplyDecoderCorpus, EverySeedRunsThroughTheFuzzTarget) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ACCOUNT_FUZZ_CORPUS_DIR)) {
        const std::string bytes = readFile(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 10);
}

TEST(ReplyDecoderCorpus, SeedsDecodeAsTheirWriterMeant) {
    const auto table = resourceTable();
    // true: a value comes out; false: nothing.
    const std::map<std::string, bool> expected = {
        {"login_ok", true},      {"status_text", true},     {"notice", true},       {"bare_list", true},
        {"long_reply", true},    {"zlib_wrapped", true},    {"multi_line", false},  {"empty", false},
        {"empty_frame", false},  {"one_char", false},       {"not_gzip", false},    {"truncated_gzip", false},
        {"bad_number", false},   {"not_json", false},       {"not_utf8", false},
    };
    for (const auto& [name, decodes] : expected) {
        SCOPED_TRACE(name);
        const auto value = DecodeGzipBase64::decodingJSON(readFile(std::filesystem::path(ACCOUNT_FUZZ_CORPUS_DIR) / name), table);
        EXPECT_EQ(value.has_value(), decodes);
    }
    const auto login = DecodeGzipBase64::decodingJSON(
        readFile(std::filesystem::path(ACCOUNT_FUZZ_CORPUS_DIR) / "login_ok"), table);
    ASSERT_TRUE(login);
    EXPECT_EQ((*login)["x"], "登录成功");
    EXPECT_EQ((*login)["tk"], "token");
    const auto notice = DecodeGzipBase64::decodingJSON(
        readFile(std::filesystem::path(ACCOUNT_FUZZ_CORPUS_DIR) / "notice"), table);
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["data"]["content"], "维护公告 🎮");
}

}  // namespace
