/*
 * Builds and reads form text, and edits or splits URL addresses as plain strings. Both formText
 * overloads end in formEncode, which escapes all but the unreserved characters; parseFormText
 * reverses this through percentDecode. encodeURLForQuery is milder: it keeps URL delimiters and
 * existing escapes, so it suits a whole address, not a single key or value.
 */
#include "platform/net/form_encoding.h"

#include <cstring>

namespace plat {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Characters a URL query may hold as they are (besides escapes).
bool isQueryAllowed(unsigned char c) {
    // strchr also finds the terminating zero, so without the first test a NUL byte would count as
    // allowed.
    return isUnreserved(c) || (c != 0 && std::strchr("!$&'()*+,/:;=?@", c) != nullptr);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The unsigned type keeps both kHex indexes within 0 to 15 for bytes from 0x80 up; 0xE9 gives
// "%E9".
void appendEscape(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

}  // namespace

std::string formEncode(std::string_view text) {
    std::string out;
    // Three characters per byte is the worst case, so the string never grows again.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            appendEscape(out, c);
        }
    }
    return out;
}

std::string formText(const FormFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // Even an empty pair writes "=", so a non-empty result reliably means that a pair came
        // before.
        if (!out.empty()) out += '&';
        out += formEncode(key);
        out += '=';
        out += formEncode(value);
    }
    return out;
}

std::string formText(const Json& parameters) {
    if (!parameters.is_object()) return {};
    FormFields fields;
    fields.reserve(parameters.size());
    for (const auto& [key, value] : parameters.items())
        fields.emplace_back(key, describe(value));
    return formText(fields);
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text; otherwise the "%" is copied as it is and the scan
        // goes on with the next character.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Appended directly, past the plus test below, so "%2B" stays a "+" even when
                // plusAsSpace is set.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusAsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

FormFields parseFormText(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        // Splitting comes before decoding, so an escaped "&" or "=" stays part of its key or
        // value.
        const std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            // Only the first "=" separates: "a=b=c" gives {a, "b=c"}.
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                fields.emplace_back(percentDecode(pair, true), std::string());
            } else {
                fields.emplace_back(percentDecode(pair.substr(0, eq), true), percentDecode(pair.substr(eq + 1), true));
            }
        }
        // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing away.
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return fields;
}

std::string encodeURLForQuery(std::string_view address) {
    // Leave "scheme://authority" alone: an IPv6 host's brackets must stay brackets.
    std::size_t start = 0;
    if (const std::size_t sep = address.find("://"); sep != std::string_view::npos) {
        start = address.find_first_of("/?#", sep + 3);
        // No path or query follows the host, so the whole address is copied unchanged.
        if (start == std::string_view::npos) start = address.size();
    }
    std::string out(address.substr(0, start));
    out.reserve(address.size() + 16);
    for (std::size_t i = start; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        // A "%" without two hex digits falls through and becomes "%25", while "/a b%20c" becomes
        // "/a%20b%20c".
        if (c == '%' && i + 2 < address.size() && hexValue(address[i + 1]) >= 0 && hexValue(address[i + 2]) >= 0) {
            out += address.substr(i, 3);
            i += 2;
        } else if (isQueryAllowed(c)) {
            out += static_cast<char>(c);
        } else {
            appendEscape(out, c);
        }
    }
    return out;
}

std::string appendQuery(std::string_view address, std::string_view formText) {
    if (formText.empty()) return std::string(address);
    // A fragment stays last.
    const std::size_t hash = address.find('#');
    const std::string_view base = address.substr(0, hash);
    std::string out(base);
    // Looks only before the fragment, so a "?" inside it does not count: "/a#x?y" with "b=1" gives
    // "/a?b=1#x?y".
    out += base.find('?') == std::string_view::npos ? '?' : '&';
    out += formText;
    if (hash != std::string_view::npos) out += address.substr(hash);
    return out;
}

std::optional<URLAddress> splitURLAddress(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    URLAddress a;
    a.scheme = std::string(url.substr(0, colon));
    const auto rest = url.substr(colon + 3);
    a.host = std::string(rest.substr(0, rest.find_first_of("/?#")));
    if (const auto q = rest.find('?'); q != std::string_view::npos) {
        const auto query = rest.substr(q + 1);
        a.query = std::string(query.substr(0, query.find('#')));
    }
    return a;
}

}  // namespace plat
