// Fuzz target of the form and query builders. The input, cut at "\n", is a list of keys and values
// (and, parsed as JSON, the parameters of a request); its first line is also an address.
// - form text reads back as the same pairs, and each key or value decodes back to itself;
// - an address made safe for a query holds only query characters and escapes past its authority,
//   and making it safe again changes nothing;
// - a query added to an address keeps the address before it and the fragment after it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/net/form_encoding.h"

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool isQueryText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
            continue;
        }
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           (c != 0 && std::strchr("-._~!$&'()*+,/:;=?@", c) != nullptr);
        if (!plain) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    plat::FormFields fields;
    std::string_view rest = input;
    std::string pending;
    bool haveKey = false;
    while (true) {
        const std::size_t cut = rest.find('\n');
        const std::string line(rest.substr(0, cut));
        const std::string encoded = plat::formEncode(line);
        if (plat::percentDecode(encoded, true) != line || !isQueryText(encoded) ||
            encoded.find_first_of("&=+") != std::string::npos) {
            std::abort();
        }
        if (haveKey)
            fields.emplace_back(std::move(pending), line);
        else
            pending = line;
        haveKey = !haveKey;
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    const std::string form = plat::formText(fields);
    if (plat::parseFormText(form) != fields) std::abort();

    const std::string_view address = input.substr(0, input.find('\n'));
    const std::string safe = plat::encodeURLForQuery(address);
    if (plat::encodeURLForQuery(safe) != safe) std::abort();
    std::size_t pathStart = 0;
    if (const std::size_t sep = safe.find("://"); sep != std::string::npos) {
        pathStart = std::min(safe.find_first_of("/?#", sep + 3), safe.size());
    }
    if (!isQueryText(std::string_view(safe).substr(pathStart))) std::abort();

    const std::string joined = plat::appendQuery(address, form);
    const std::size_t hash = address.find('#');
    if (form.empty()) {
        if (joined != address) std::abort();
    } else if (joined.compare(0, std::min(hash, address.size()), address.substr(0, hash)) != 0 ||
               (hash != std::string_view::npos && !joined.ends_with(address.substr(hash)))) {
        std::abort();
    }

    if (auto parameters = plat::parseJson(input); parameters.ok()) (void)plat::formText(*parameters);
    return 0;
}
