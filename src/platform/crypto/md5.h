#pragma once
// MD5 digests (OpenSSL EVP) and their hexadecimal text forms. MD5 serves request signatures and
// device fingerprints here, never passwords.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plat {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest md5(std::span<const std::uint8_t> bytes);
Md5Digest md5(std::string_view text);  // over the text's bytes as they are (UTF-8)

// 32 hexadecimal digits, lower case ("%02x") or upper case ("%02X").
std::string md5Hex(std::string_view text);
std::string md5Hex(std::span<const std::uint8_t> bytes);
std::string md5HexUpper(std::string_view text);
std::string md5HexUpper(std::span<const std::uint8_t> bytes);

// Hex text of any byte run, two digits per byte.
std::string hexString(std::span<const std::uint8_t> bytes, bool upperCase = false);

}  // namespace plat
