/*
 * Draws bytes from the kernel generator and shapes them into integers, bounded numbers and UUID
 * text. The other functions get their randomness through randomBytes, which either fills the whole
 * buffer or aborts the process, so callers have no failure to handle. Nothing is kept between
 * calls.
 */
#include "platform/foundation/random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/foundation/log.h"

namespace plat {

void randomBytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal; `done` lets
        // the loop resume where it stopped.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // Without the kernel generator there is no safe source to fall back to.
            logError("random", "getrandom failed");
            std::abort();
        }
    }
}

std::uint32_t random32() {
    std::array<std::uint8_t, 4> b{};
    randomBytes(b);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint32_t randomUniform(std::uint32_t upperBound) {
    // Also keeps a zero bound away from the modulo below.
    if (upperBound < 2) return 0;
    // Reject the low values that would make some results more likely: 2^32 mod upperBound of them.
    const std::uint32_t threshold = (0u - upperBound) % upperBound;
    // For upperBound 10 the threshold is 6: draws 0 to 5 are repeated, leaving 4294967290 values,
    // an exact multiple of 10.
    for (;;) {
        const std::uint32_t r = random32();
        if (r >= threshold) return r % upperBound;
    }
}

std::string randomUUIDString() {
    std::array<std::uint8_t, 16> b{};
    randomBytes(b);
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kDigits[b[i] >> 4]);
        out.push_back(kDigits[b[i] & 0x0f]);
    }
    return out;
}

}  // namespace plat
