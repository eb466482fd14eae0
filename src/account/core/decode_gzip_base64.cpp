/*
 * Codes JSON for the scrambled transport and reads it back. A value is written as compact JSON,
 * turned into base64, scrambled into a frame of decimal numbers and gzipped; decodingJSON() undoes
 * these steps in reverse order and gives nothing as soon as one fails. Both directions count table
 * positions from the start of the frame, so they need the same table and must stay in step piece
 * by piece. dwo_decodingJSON() serves replies that are only gzipped JSON.
 */
#include "account/core/decode_gzip_base64.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/foundation/log.h"
#include "platform/foundation/utf8.h"

namespace {

// Only the kind of failure is logged: the text itself may carry a password or a token.
void logJsonFailure(std::string_view what) {
    plat::logWarning("account", std::string("JSON序列化失败----") + std::string(what));
}

// Non-finite numbers and texts that are not UTF-8 have no JSON form.
bool isWritable(const plat::Json& value, int depth = 0) {
    // Bounds the recursion: the outermost value has depth 0 and each nesting adds one, so a value
    // exactly at the limit still passes.
    if (depth > plat::kMaxJsonDepth) return false;
    switch (value.type()) {
        case plat::Json::value_t::number_float:
            return std::isfinite(value.get<double>());
        case plat::Json::value_t::string:
            return plat::isValidUtf8(value.get_ref<const std::string&>());
        case plat::Json::value_t::object:
            for (const auto& [key, member] : value.items()) {
                // Keys are written out as text too, so they need the same UTF-8 check as string
                // values.
                if (!plat::isValidUtf8(key) || !isWritable(member, depth + 1)) return false;
            }
            return true;
        case plat::Json::value_t::array:
            for (const auto& element : value) {
                if (!isWritable(element, depth + 1)) return false;
            }
            return true;
        case plat::Json::value_t::binary:
        case plat::Json::value_t::discarded:
            return false;
        // Null, booleans and integers end up here; they can be written whatever their value.
        default:
            return true;
    }
}

// The platform's intValue: leading white space, a sign, digits; 0 without digits; saturated.
std::int64_t leadingIntValue(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t' || piece[i] == '\n' || piece[i] == '\r'))
        ++i;
    bool negative = false;
    // Either sign is stepped over, but only '-' makes the result negative.
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    std::int64_t value = 0;
    bool any = false;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        any = true;
        // Once past INT_MAX the value stops growing, which keeps the 64-bit number from
        // overflowing on long input. "99999999999" stops at 9999999999 after ten digits and is
        // returned as 2147483647.
        if (value <= INT_MAX) value = value * 10 + (piece[i] - '0');
    }
    if (!any) return 0;
    // The negative range reaches one further: 2147483648 is still negated exactly, and anything
    // larger becomes INT_MIN.
    if (negative) return value > static_cast<std::int64_t>(INT_MAX) + 1 ? INT_MIN : -value;
    return value > INT_MAX ? INT_MAX : value;
}

std::optional<plat::Json> parseReplyText(std::string_view text) {
    if (!plat::isValidUtf8(text)) {
        logJsonFailure("reply is not UTF-8");
        return std::nullopt;
    }
    auto parsed = plat::parseJson(text);
    if (!parsed) {
        logJsonFailure("reply is not valid JSON");
        return std::nullopt;
    }
    return std::move(parsed).value();
}

std::string_view asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Gives the first UTF-16 unit of a text, which must be non-empty, valid UTF-8. For the bytes C3 A9
// the lead gives 3, and 3 shifted by six with 0x29 added gives 0xE9.
std::uint16_t firstCodeUnit(const std::string& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return lead;
    const std::size_t length = plat::utf8SequenceLength(text, 0);
    std::uint32_t cp = 0;
    if (length == 2) cp = lead & 0x1F;
    if (length == 3) cp = lead & 0x0F;
    if (length == 4) cp = lead & 0x07;
    for (std::size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    // Characters beyond 0xFFFF take two UTF-16 units, and the high surrogate is the one used:
    // U+1F600 gives 0xD83D.
    if (cp >= 0x10000) return static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
    return static_cast<std::uint16_t>(cp);
}

}  // namespace

plat::Result<AccountScrambleTable> AccountScrambleTable::fromJson(const plat::Json& array) {
    if (!array.is_array() || array.size() != kSize) {
        return plat::Error{1, "the scramble table must hold exactly 64 entries"};
    }
    AccountScrambleTable table;
    for (std::size_t i = 0; i < kSize; ++i) {
        const auto& entry = array[i];
        // These checks must come before firstCodeUnit(), which reads the first byte without
        // looking at the length.
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty() ||
            !plat::isValidUtf8(entry.get_ref<const std::string&>())) {
            return plat::Error{1, "scramble table entry " + std::to_string(i) + " is not a non-empty text"};
        }
        table.entries.push_back(entry.get<std::string>());
        table.codes[i] = firstCodeUnit(table.entries.back());
    }
    return table;
}

std::string DecodeGzipBase64::scrambleFrame(std::string_view base64Text, const AccountScrambleTable& table) {
    std::string frame;
    // Room for three digits and a separator per character, plus the two frame letters. It is only
    // an estimate; larger codes make the string grow.
    frame.reserve(base64Text.size() * 4 + 2);
    frame += 'x';
    char digits[8];
    for (std::size_t i = 0; i < base64Text.size(); ++i) {
        if (i > 0) frame += '_';
        // Each character becomes its byte value plus the code at its position, with the table
        // starting over after 64. With codes 100 and 50, "AB" gives 65+100 and 66+50, so the frame
        // is "x165_116y". The sum is at most 255+65535, five digits, which fits the buffer.
        const unsigned n = static_cast<unsigned char>(base64Text[i]) + table.codes[i % AccountScrambleTable::kSize];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        frame.append(digits, end);
    }
    frame += 'y';
    return frame;
}

std::optional<std::string> DecodeGzipBase64::unscrambleFrame(std::string_view frameText,
                                                             const AccountScrambleTable& table) {
    // Frame characters are whole characters: drop the first and the last code point.
    if (frameText.empty()) return std::nullopt;
    auto lengthAt = [&](std::size_t at) -> std::size_t {
        const auto c = static_cast<unsigned char>(frameText[at]);
        return c < 0x80 ? 1 : plat::utf8SequenceLength(frameText, at);
    };
    const std::size_t firstLength = lengthAt(0);
    std::size_t lastStart = frameText.size() - 1;
    // Bytes of the form 10xxxxxx continue a character, so this walks back to where the last one
    // starts.
    while (lastStart > 0 && (static_cast<unsigned char>(frameText[lastStart]) & 0xC0) == 0x80)
        --lastStart;
    if (firstLength == 0 || lastStart < firstLength) return std::nullopt;  // fewer than two characters
    const std::string_view inner = frameText.substr(firstLength, lastStart - firstLength);

    std::string base64;
    base64.reserve(inner.size() / 3 + 1);
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        // Without a further '_' the rest of the text is the last piece. An empty piece counts as 0
        // and still uses up a table position.
        const std::size_t end = inner.find('_', start);
        const std::string_view piece =
            inner.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Reverses the addition in scrambleFrame(): 165 with code 100 gives 65, 'A'.
        const std::int64_t n = leadingIntValue(piece) - table.codes[index % AccountScrambleTable::kSize];
        // The difference is kept to 16 bits, so -1 becomes 65535 and is refused below, while 65601
        // wraps round to 65 and is accepted as 'A'.
        const auto unit = static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) & 0xFFFF);
        if (unit >= 0x80) return std::nullopt;  // never a base64 character
        base64 += static_cast<char>(unit);
        ++index;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return base64;
}

std::optional<std::string> DecodeGzipBase64::codingJSON(const plat::Json& parameters,
                                                        const AccountScrambleTable& table) {
    // Requests must be objects, whereas codingReply() takes any writable value. The check runs
    // before writing, so unwritable values never reach the writer.
    if (!parameters.is_object() || !isWritable(parameters)) {
        logJsonFailure("parameters have no JSON form");
        return std::nullopt;
    }
    const std::string json = plat::writeJsonCompact(parameters);
    // Requests use the line variant of base64 and codingReply() the plain one. Whatever characters
    // this call yields are scrambled alike, and each takes a table position.
    const std::string base64 = plat::base64EncodeLines(json);
    const std::string frame = scrambleFrame(base64, table);
    auto zipped = plat::gzipCompress(frame);
    if (!zipped) {
        plat::logError("account", "gzip: " + zipped.error().message);
        return std::nullopt;
    }
    return std::string(asText(*zipped));
}

std::optional<plat::Json> DecodeGzipBase64::decodingJSON(std::string_view data, const AccountScrambleTable& table) {
    auto inflated = plat::gzipDecompress(data);
    if (!inflated) return std::nullopt;
    // The frame is a view into the inflated bytes, so those must stay alive until
    // unscrambleFrame() has returned.
    const std::string_view frame = asText(*inflated);
    // unscrambleFrame() steps over whole characters at both ends, hence the UTF-8 check first.
    if (!plat::isValidUtf8(frame)) return std::nullopt;
    auto base64 = unscrambleFrame(frame, table);
    if (!base64) return std::nullopt;
    auto bytes = plat::base64DecodeStrict(*base64);
    if (!bytes) return std::nullopt;
    return parseReplyText(asText(*bytes));
}

// Splits a text into its characters, one string each. Every round moves on by at least one byte,
// so malformed input cannot stall the loop, and the pieces joined together give the text back.
std::vector<std::string> DecodeGzipBase64::getArrayFromStr(std::string_view text) {
    std::vector<std::string> characters;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : plat::utf8SequenceLength(text, i);
        if (length == 0) length = 1;  // a stray byte stands for itself
        characters.emplace_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::optional<plat::Json> DecodeGzipBase64::dwo_decodingJSON(std::string_view data) {
    auto inflated = plat::gzipDecompress(data);
    if (!inflated) return std::nullopt;
    return parseReplyText(asText(*inflated));
}

// Builds what decodingJSON() reads, given the same table. Unlike codingJSON() it logs nothing when
// it fails.
std::optional<std::string> DecodeGzipBase64::codingReply(const plat::Json& value, const AccountScrambleTable& table) {
    if (!isWritable(value)) return std::nullopt;
    const std::string frame = scrambleFrame(plat::base64Encode(plat::writeJsonCompact(value)), table);
    auto zipped = plat::gzipCompress(frame);
    if (!zipped) return std::nullopt;
    return std::string(asText(*zipped));
}
