/*
 * Hashes bytes with MD5 through OpenSSL and writes digests as hex text. A failure at any step ends
 * the process, so a caller never receives an invalid digest. The hex forms all go through md5 and
 * hexString.
 */
#include "platform/crypto/md5.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

#include "platform/crypto/bytes.h"
#include "platform/foundation/log.h"

namespace plat {
namespace {

[[noreturn]] void md5Unavailable() {
    // Only a broken OpenSSL installation gets here; a digest cannot be faked.
    logError("crypto", "MD5 is not available from OpenSSL");
    std::abort();
}

const EVP_MD* md5Algorithm() {
    // Fetched once: an implicit fetch per call would cost more than hashing a short text.
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (!algorithm) md5Unavailable();
    return algorithm;
}

// Lets the unique_ptr in md5 free its context when the thread exits.
struct ContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

Md5Digest md5(std::span<const std::uint8_t> bytes) {
    // One context per thread needs no lock, and the init call below starts each message afresh.
    thread_local std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx(EVP_MD_CTX_new());
    Md5Digest digest{};
    unsigned int length = 0;
    // The short-circuit keeps the order init, update, final and stops at the first failure, a null
    // context included.
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), md5Algorithm(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size()) {
        md5Unavailable();
    }
    return digest;
}

Md5Digest md5(std::string_view text) { return md5(asBytes(text)); }

std::string hexString(std::span<const std::uint8_t> bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // High half first, and zeros are kept: 0x0A becomes "0a", so the length is always twice
        // the byte count.
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return out;
}

std::string md5Hex(std::string_view text) { return hexString(md5(text), false); }
std::string md5Hex(std::span<const std::uint8_t> bytes) { return hexString(md5(bytes), false); }
std::string md5HexUpper(std::string_view text) { return hexString(md5(text), true); }
std::string md5HexUpper(std::span<const std::uint8_t> bytes) { return hexString(md5(bytes), true); }

}  // namespace plat
