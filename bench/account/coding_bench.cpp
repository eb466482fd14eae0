// The account request coding of a 1 KiB parameter set, and the decoding of the server's reply
// of the same size. Target: a few tens of microseconds each.
#include <benchmark/benchmark.h>

#include <string>

#include "account/core/account_settings.h"
#include "account/core/decode_gzip_base64.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"

namespace {

// The function-local static runs the load once, on the first call, and later calls return the same
// object. That matters to the layer benchmark that calls this inside its timed loop. If the
// settings do not load, a default-constructed table is used instead.
const AccountScrambleTable& table() {
    static const AccountScrambleTable loaded = [] {
        auto settings = AccountSettings::load();
        return settings ? settings->scrambleTable : AccountScrambleTable{};
    }();
    return loaded;
}

// About 1 KiB of compact JSON: an order parameter set with a long pass-through text.
plat::Json kibParameters() {
    plat::Json p{{"z", "wx"},
                 {"p", "648.00"},
                 {"xx", "0.95"},
                 {"b", "615.60"},
                 {"c", "player_0001"},
                 {"d", "role-778899"},
                 {"e", "s12"},
                 {"f", "2002"},
                 {"x", "ORDER20240601120000001"},
                 {"y", "六四八元礼包"},
                 {"j", "101"},
                 {"k", "AGENT9"},
                 {"tr", "小号1"},
                 {"h", "6D92078A-8246-4BA4-AE5B-76104861E7DC"},
                 {"l", "648 元宝"},
                 {"os", "ios"}};
    std::string attach;
    // p is unchanged inside the loop, so its compact size is constant and only attach grows, 15
    // bytes a turn. The 8 bytes held back leave room for the 7 of ,"n":"" added below: the loop
    // stops at a sum of 1016 to 1030, giving 1023 to 1037 bytes of JSON.
    while (plat::writeJsonCompact(p).size() + attach.size() < 1024 - 8)
        attach += "ext-0123456789;";
    p["n"] = attach;
    return p;
}

void BM_CodingJSON_1KiB(benchmark::State& state) {
    const auto parameters = kibParameters();
    const auto& t = table();
    for (auto _ : state) {
        auto body = DecodeGzipBase64::codingJSON(parameters, t);
        benchmark::DoNotOptimize(body);
    }
    // Throughput counts the JSON text before coding, not the coded body.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(plat::writeJsonCompact(parameters).size()));
}
BENCHMARK(BM_CodingJSON_1KiB);

void BM_DecodingJSON_1KiB(benchmark::State& state) {
    const auto& t = table();
    // The reply is coded once before the loop, so only decoding is timed. A failed coding becomes
    // an empty string.
    const auto reply = DecodeGzipBase64::codingReply(kibParameters(), t).value_or("");
    for (auto _ : state) {
        auto value = DecodeGzipBase64::decodingJSON(reply, t);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DecodingJSON_1KiB);

}  // namespace

namespace {
void BM_Layers_Frame(benchmark::State& state) {
    const auto b64 = plat::base64EncodeLines(plat::writeJsonCompact(kibParameters()));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeGzipBase64::scrambleFrame(b64, table()));
}
BENCHMARK(BM_Layers_Frame);
void BM_Layers_Gzip(benchmark::State& state) {
    // Built ahead of the loop so that only the compression is timed; the label reports the frame's
    // length, which is gzip's input size.
    const auto frame =
        DecodeGzipBase64::scrambleFrame(plat::base64EncodeLines(plat::writeJsonCompact(kibParameters())), table());
    state.SetLabel(std::to_string(frame.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::gzipCompress(frame));
}
BENCHMARK(BM_Layers_Gzip);
}  // namespace
