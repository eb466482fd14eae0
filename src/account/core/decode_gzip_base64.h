#pragma once
// The account request coding: compact JSON -> base64 in 64-character CR LF lines -> every
// character shifted by the 64-entry scramble table and written as a decimal number -> framed
// "x" n0 "_" n1 ... "y" -> gzip. And its reverse for replies (single-line base64, decoded
// strictly). Class operations only; no state, any thread.
//
// The client cannot decode its own multi-line output: the CR and LF of the request's base64
// lines come back as characters outside the alphabet. Replies are written on one line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

// The 64-entry scramble table of the account request coding: the entries as texts and the
// UTF-16 code unit each contributes (the first code unit of its first character).
struct AccountScrambleTable {
    static constexpr std::size_t kSize = 64;
    std::vector<std::string> entries;
    std::array<std::uint16_t, kSize> codes{};

    // Exactly 64 non-empty UTF-8 texts; anything else is an error.
    static plat::Result<AccountScrambleTable> fromJson(const plat::Json& array);
};

class DecodeGzipBase64 {
public:
    // The coded body of a parameter set (an object), with the table of the settings in use.
    // Nothing when it cannot be coded: not an object, a non-finite number, a text that is not
    // UTF-8, no table, or a gzip failure.
    static std::optional<std::string> codingJSON(const plat::Json& parameters);
    static std::optional<std::string> codingJSON(const plat::Json& parameters, const AccountScrambleTable& table);

    // The JSON value carried by a coded reply; nothing when any layer fails.
    static std::optional<plat::Json> decodingJSON(std::string_view data);
    static std::optional<plat::Json> decodingJSON(std::string_view data, const AccountScrambleTable& table);

    // The server's form of a reply: any JSON value, base64 on one line. Nothing when the value
    // has no JSON form.
    static std::optional<std::string> codingReply(const plat::Json& value, const AccountScrambleTable& table);

    // Layer helpers, exposed for the server side of the coding and for tests.
    // The framed number text of a base64 text (layers 3 and 4).
    static std::string scrambleFrame(std::string_view base64Text, const AccountScrambleTable& table);
    // The base64 text inside a framed number text; nothing when a number does not give an ASCII
    // character.
    static std::optional<std::string> unscrambleFrame(std::string_view frameText, const AccountScrambleTable& table);

    // One text per character (UTF-8 code point) of the text, in order.
    static std::vector<std::string> getArrayFromStr(std::string_view text);
    // The table of the settings in use as 64 one-character texts (empty without settings).
    static std::vector<std::string> getArray();

    // gunzip and JSON parse only, without the scramble step.
    static std::optional<plat::Json> dwo_decodingJSON(std::string_view data);
};
