#pragma once
// gzip compression and inflation (zlib). Each thread keeps one deflate and one inflate stream and
// resets it between calls, so a call costs the compression work and not a stream set-up.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"

namespace plat {

// Default ceiling on inflated output: a few kilobytes of compressed input must not be able to
// claim gigabytes of memory.
inline constexpr std::size_t kDefaultInflateLimit = 64u << 20;

// gzip format: deflate with a 15-bit window plus the gzip wrapper, default level, memory level 8,
// default strategy.
Result<std::vector<std::uint8_t>> gzipCompress(std::span<const std::uint8_t> bytes);
Result<std::vector<std::uint8_t>> gzipCompress(std::string_view bytes);

// Inflates gzip or zlib data, detecting the header. Zero bytes give zero bytes; corrupt or
// truncated data, trailing garbage, and output beyond maxOutput are errors.
// Concatenated gzip members are inflated one after another.
Result<std::vector<std::uint8_t>> gzipDecompress(std::span<const std::uint8_t> bytes,
                                                 std::size_t maxOutput = kDefaultInflateLimit);
Result<std::vector<std::uint8_t>> gzipDecompress(std::string_view bytes, std::size_t maxOutput = kDefaultInflateLimit);

}  // namespace plat
