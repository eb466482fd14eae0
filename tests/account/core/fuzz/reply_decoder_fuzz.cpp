// Fuzz target of the account reply decoder. Any input must decode to a value or to nothing,
// never crash; a value that decodes must survive the server's coding and decode again equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "account/core/decode_gzip_base64.h"

// The shipped account settings, written by the build (game_path_constants).
extern const char kAccountSettingsFile[];

namespace {

const AccountScrambleTable& table() {
    static const AccountScrambleTable loaded = [] {
        std::ifstream in(kAccountSettingsFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        auto document = plat::parseJson(text.str());
        if (!document) std::abort();
        const plat::Json* entries = plat::findKey(*document, "scrambleTable");
        auto parsed = AccountScrambleTable::fromJson(entries != nullptr ? *entries : plat::Json());
        if (!parsed) std::abort();
        return std::move(parsed).value();
    }();
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto value = DecodeGzipBase64::decodingJSON(input, table());
    if (value) {
        const auto again = DecodeGzipBase64::codingReply(*value, table());
        if (!again) std::abort();
        const auto back = DecodeGzipBase64::decodingJSON(*again, table());
        if (!back || *back != *value) std::abort();
    }
    return 0;
}
