// Replays the fuzz target's seed corpus as a plain test, and checks what the seeds (written by
// an independent coder) decode to.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "account/core/decode_gzip_base64.h"
#include "support/fuzz_corpus.h"

// Loads the scramble table from the settings file and uses it to decode the named seeds, comparing
// whether a value comes out at all. Two of the seeds are then decoded again and checked for their
// text, so a decoder that returns a wrong value is noticed as well as one that returns nothing. A
// separate test replays the corpus folder through the fuzz target.
extern const char kAccountSettingsFile[];

namespace {

using test::readFileBytes;

AccountScrambleTable resourceTable() {
    auto document = plat::parseJson(readFileBytes(kAccountSettingsFile));
    EXPECT_TRUE(document.ok());
    auto table = AccountScrambleTable::fromJson((*document)["scrambleTable"]);
    EXPECT_TRUE(table.ok());
    // On a failed parse the caller gets an empty table; the EXPECT above has already recorded the
    // failure.
    return table.ok() ? table.value() : AccountScrambleTable{};
}

// A lower bound, so seeds can be added without touching this line.
TEST(ReplyDecoderCorpus, EverySeedRunsThroughTheFuzzTarget) { EXPECT_GE(test::replayCorpus(kFuzzCorpusDir), 10); }

TEST(ReplyDecoderCorpus, SeedsDecodeAsTheirWriterMeant) {
    const auto table = resourceTable();
    // true: a value comes out; false: nothing.
    const std::map<std::string, bool> expected = {
        {"login_ok", true},     {"status_text", true},  {"notice", true},      {"bare_list", true},
        {"long_reply", true},   {"zlib_wrapped", true}, {"multi_line", false}, {"empty", false},
        {"empty_frame", false}, {"one_char", false},    {"not_gzip", false},   {"truncated_gzip", false},
        {"bad_number", false},  {"not_json", false},    {"not_utf8", false},
    };
    for (const auto& [name, decodes] : expected) {
        SCOPED_TRACE(name);
        const auto value =
            DecodeGzipBase64::decodingJSON(readFileBytes(std::filesystem::path(kFuzzCorpusDir) / name), table);
        EXPECT_EQ(value.has_value(), decodes);
    }
    const auto login =
        DecodeGzipBase64::decodingJSON(readFileBytes(std::filesystem::path(kFuzzCorpusDir) / "login_ok"), table);
    // An empty result must stop the test, since the next lines dereference it.
    ASSERT_TRUE(login);
    EXPECT_EQ((*login)["x"], "登录成功");
    EXPECT_EQ((*login)["tk"], "token");
    const auto notice =
        DecodeGzipBase64::decodingJSON(readFileBytes(std::filesystem::path(kFuzzCorpusDir) / "notice"), table);
    ASSERT_TRUE(notice);
    // The emoji takes four bytes in UTF-8 and the Chinese characters three each, so this text
    // covers both widths.
    EXPECT_EQ((*notice)["data"]["content"], "维护公告 🎮");
}

}  // namespace
