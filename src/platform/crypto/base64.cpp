/*
 * Converts between bytes and Base64 text. Encoding goes through OpenSSL in runs that are multiples
 * of three bytes, so only the last run can carry padding. Decoding is done here against a table
 * built at compile time, checking each character and the padding, and it stops with an error at
 * the first violation.
 */
#include "platform/crypto/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "platform/crypto/bytes.h"

namespace plat {
namespace {

constexpr std::size_t kLineLength = 64;  // characters per encoded line
// 48 bytes fill one line exactly; being a multiple of 3, they leave no padding inside the text.
constexpr std::size_t kBytesPerLine = kLineLength / 4 * 3;

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // -1 marks bytes outside the alphabet. "=" is among them, so the decoder has to handle it
    // before the lookup.
    for (auto& v : table)
        v = -1;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The cast to unsigned char matters where char is signed: a byte above 127 would otherwise
    // become a negative index.
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kDecode = makeDecodeTable();

// Encodes a run whose length keeps EVP_EncodeBlock's int arithmetic safe.
void encodeChunk(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4 + 1);  // EVP writes a terminating NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start), bytes.data(),
                                        static_cast<int>(bytes.size()));
    // The returned count leaves out the NUL, so this cuts it off: 4 bytes need 9 places and keep
    // 8.
    out.resize(start + static_cast<std::size_t>(written));
}

Error decodeError(std::string message) { return Error{1, std::move(message)}; }

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // 3 MiB of input becomes 4 MiB of text, well within int.
    constexpr std::size_t kChunk = 3 << 20;  // multiple of 3: chunks join without padding
    for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk) {
        encodeChunk(bytes.subspan(pos, std::min(kChunk, bytes.size() - pos)), out);
    }
    return out;
}

std::string base64Encode(std::string_view bytes) { return base64Encode(asBytes(bytes)); }

std::string base64EncodeLines(std::span<const std::uint8_t> bytes) {
    const std::size_t lines = (bytes.size() + kBytesPerLine - 1) / kBytesPerLine;
    std::string out;
    // Exact size: 100 bytes make 136 characters on 3 lines, plus two breaks, 140 in all. The check
    // on lines keeps 0 - 1 from wrapping around for empty input.
    out.reserve((bytes.size() + 2) / 3 * 4 + (lines > 0 ? (lines - 1) * 2 : 0));
    for (std::size_t pos = 0; pos < bytes.size(); pos += kBytesPerLine) {
        if (pos > 0) out += "\r\n";
        encodeChunk(bytes.subspan(pos, std::min(kBytesPerLine, bytes.size() - pos)), out);
    }
    return out;
}

std::string base64EncodeLines(std::string_view bytes) { return base64EncodeLines(asBytes(bytes)); }

Result<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text) {
    // Empty text passes this test, skips the loop and yields no bytes.
    if (text.size() % 4 != 0) return decodeError("base64 text is not made of 4-character groups");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t pos = 0; pos < text.size(); pos += 4) {
        const bool last = pos + 4 == text.size();
        // Collects four 6-bit values into 24 bits; padding shifts in zeros so the earlier bits
        // keep their place. "TQ==" becomes 0x4D0000 and yields the single byte 0x4D, while "TR=="
        // becomes 0x4D1000 and is refused for its leftover bits.
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[pos + i];
            if (c == '=') {
                // Padding only in the last group, only in its last two places, and nothing after it.
                if (!last || i < 2) return decodeError("misplaced base64 padding");
                ++padding;
                group <<= 6;
                continue;
            }
            // Catches a text such as "TQ=A", whose last place is not padding.
            if (padding > 0) return decodeError("base64 character after padding");
            const std::int8_t v = kDecode[static_cast<unsigned char>(c)];
            if (v < 0) return decodeError("character outside the base64 alphabet at offset " + std::to_string(pos + i));
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // Bits that padding leaves unused must be zero: otherwise two texts would decode alike.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) {
            return decodeError("non-zero bits under base64 padding");
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        // Each "=" takes one byte off the group's three.
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

}  // namespace plat
